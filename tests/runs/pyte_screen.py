#!/usr/bin/env python3
"""Replays what a program wrote to its terminal through pyte's model of one and prints the
screen: a line "hidden ALT" (whether the cursor is hidden, whether the alternate screen is on),
then a line per cell "ROW COLUMN FG BG CODEPOINT" with pyte's colour names (hex for 24-bit and
256 colours)."""
import sys

import pyte

ALTERNATE_SCREEN = 1049 << 5  # pyte keeps private modes shifted


def main(columns, rows, path):
    screen = pyte.Screen(columns, rows)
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
