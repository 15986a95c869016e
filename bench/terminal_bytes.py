#!/usr/bin/env python3
"""Bytes per second the terminal front end sends: runs varn in a pseudo-terminal of a given size
for a while, reading everything it writes, and prints the rate after the first second and the
processor time varn and chartrec took, as a share of the run's wall time.
Usage: terminal_bytes.py VARN COLUMNS ROWS SECONDS [COLORTERM|sixel] [-- varn options...]
With sixel it answers the device attributes question as a terminal that draws sixels does, with
10x20-pixel cells."""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios
import time


def main():
    varn, columns, rows, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
    colorterm = sys.argv[5] if len(sys.argv) > 5 and sys.argv[5] != "--" else ""
    options = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else ["--input", "sine:0.5"]
    pid, master = pty.fork()
    if pid == 0:
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "KITTY_WINDOW_ID", "COLORTERM"):
            os.environ.pop(name, None)
        os.environ["TERM"] = "xterm-256color"
        if colorterm:
            os.environ["COLORTERM"] = "truecolor" if colorterm == "sixel" else colorterm
        os.execv(varn, [varn, "--video", "terminal", *options])
    sixel = colorterm == "sixel"
    pixels = (columns * 10, rows * 20) if sixel else (0, 0)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, *pixels))
    start = time.monotonic()
    counted = 0
    while time.monotonic() - start < seconds:
        ready, _, _ = select.select([master], [], [], 0.05)
        if ready:
            chunk = os.read(master, 65536)
            if sixel and b"\x1b[c" in chunk:
                os.write(master, b"\x1b[?62;4;22c")
            if time.monotonic() - start >= 1.0:
                counted += len(chunk)
    os.kill(pid, signal.SIGTERM)
    _, _, usage = os.wait4(pid, 0)
    cpu = (usage.ru_utime + usage.ru_stime) / (time.monotonic() - start)
    print(f"{columns}x{rows} {colorterm or '256'}: {counted / (seconds - 1.0):.0f} bytes/s,"
          f" {100 * cpu:.1f}% of a processor")


if __name__ == "__main__":
    main()
