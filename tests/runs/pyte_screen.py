#!/usr/bin/env python3
"""Replays what a program wrote to its terminal through pyte's model of one (with xterm's
alternate screen, which pyte lacks) and prints the screen: a line "hidden ALT" (whether the cursor is hidden, whether the alternate screen is on),
then a line per cell "ROW COLUMN FG BG CODEPOINT" with pyte's colour names (hex for 24-bit and
256 colours)."""
import sys

import pyte

ALTERNATE_SCREEN = 1049 << 5  # pyte keeps private modes shifted


class XtermScreen(pyte.Screen):
    """Entering the alternate screen saves the cursor and the main screen and clears; leaving it
    brings both back, so that what is written after shows where a terminal shows it."""

    def __init__(self, columns, rows):
        super().__init__(columns, rows)
        self.main = None

    def set_mode(self, *modes, **kwargs):
        if kwargs.get("private") and 1049 in modes and self.main is None:
            self.save_cursor()
            self.main = {row: dict(line) for row, line in self.buffer.items()}
            self.erase_in_display(2)
        super().set_mode(*modes, **kwargs)

    def reset_mode(self, *modes, **kwargs):
        super().reset_mode(*modes, **kwargs)
        if kwargs.get("private") and 1049 in modes and self.main is not None:
            self.buffer.clear()
            for row, line in self.main.items():
                self.buffer[row].update(line)
            self.main = None
            self.restore_cursor()


def main(columns, rows, path):
    screen = XtermScreen(columns, rows)
    stream = pyte.ByteStream(screen)
    with open(path, "rb") as written:
        stream.feed(written.read())
    lines = [f"{int(screen.cursor.hidden)} {int(ALTERNATE_SCREEN in screen.mode)}"]
    for row in range(rows):
        line = screen.buffer[row]
        for column in range(columns):
            cell = line[column]
            code = ord(cell.data[0]) if cell.data else 32
            lines.append(f"{row} {column} {cell.fg} {cell.bg} {code}")
    print("\n".join(lines))


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3])
