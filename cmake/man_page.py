#!/usr/bin/env python3
"""Writes a program's man page: help2man reads the built program's own --help and --version, and
the sections named on the command line are taken from the documentation's Markdown, so that
neither can drift from the page.

Usage: man_page.py PROGRAM OUTPUT.1.gz --name TEXT [--section "TITLE=FILE.md#Heading"]...
       [--see-also TEXT]"""
import argparse
import gzip
import re
import subprocess
import sys
import tempfile


def section_lines(path, heading):
    """The lines under a Markdown heading, up to the next heading of the same or a higher level."""
    lines = open(path, encoding="utf-8").read().splitlines()
    taken, level, in_code = [], None, False
    for line in lines:
        if line.startswith("```"):
            in_code = not in_code
        found = None if in_code else re.match(r"^(#+)\s+(.*)$", line)
        if found and level is not None and len(found.group(1)) <= level:
            break
        if level is not None:
            taken.append(line)
        elif found and found.group(2).strip() == heading:
            level = len(found.group(1))
    if level is None:
        sys.exit(f"man_page.py: no heading '{heading}' in {path}")
    return taken


def escaped(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def inline(text):
    """Markdown's inline marks as roff: code spans bold, links as their text, images left out."""
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", "", text)
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = text.replace("\\|", "|")
    parts = re.split(r"(`[^`]*`)", text)
    out = []
    for part in parts:
        if part.startswith("`") and part.endswith("`") and len(part) > 1:
            out.append("\\fB" + escaped(part[1:-1]) + "\\fR")
        else:
            out.append(escaped(part.replace("**", "")))
    return "".join(out).strip()


def roff_line(text):
    # A line starting with a dot or a quote would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def cells(row):
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", row.strip())[1:-1]]


def roff(lines):
    """Paragraphs, lists, code blocks and tables as man(7) requests."""
    out, paragraph, index = [], [], 0

    def end_paragraph():
        if paragraph:
            out.extend([".PP", roff_line(inline(" ".join(paragraph)))])
            paragraph.clear()

    while index < len(lines):
        line = lines[index]
        if line.startswith("```"):
            end_paragraph()
            out.extend([".PP", ".RS", ".nf"])
            index += 1
            while index < len(lines) and not lines[index].startswith("```"):
                out.append(roff_line(escaped(lines[index])))
                index += 1
            out.extend([".fi", ".RE"])
        elif line.startswith("|") and index + 1 < len(lines) and lines[index + 1].startswith("|-"):
            end_paragraph()
            header = cells(line)
            index += 2
            while index < len(lines) and lines[index].startswith("|"):
                row = cells(lines[index])
                out.extend([".TP", roff_line(inline(row[0]))])
                if len(row) == 2:
                    out.append(roff_line(inline(row[1])))
                else:
                    # Past two columns each cell says what its column is: "window: Ctrl+F5".
                    said = [f"{header[i]}: {row[i]}" for i in range(1, len(row)) if row[i]]
                    out.append(roff_line(inline("; ".join(said))))
                index += 1
            continue
        elif line.startswith("- "):
            end_paragraph()
            item = [line[2:]]
            while index + 1 < len(lines) and lines[index + 1].startswith("  "):
                index += 1
                item.append(lines[index].strip())
            out.extend([".IP \\(bu 2", roff_line(inline(" ".join(item)))])
        elif line.strip() == "" or line.startswith("!["):
            end_paragraph()
        else:
            paragraph.append(line.strip())
        index += 1
    end_paragraph()
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("output")
    parser.add_argument("--name", required=True)
    parser.add_argument("--section", action="append", default=[])
    parser.add_argument("--see-also", default="")
    args = parser.parse_args()

    include = []
    for section in args.section:
        title, source = section.split("=", 1)
        path, heading = source.split("#", 1)
        include.append(f"[{title}]")
        include.extend(roff(section_lines(path, heading)))
    if args.see_also:
        include.extend(["[SEE ALSO]", roff_line(inline(args.see_also))])
    with tempfile.NamedTemporaryFile("w", suffix=".h2m", encoding="utf-8") as sections:
        sections.write("\n".join(include) + "\n")
        sections.flush()
        page = subprocess.run(["help2man", "--no-info", "--section=1", "--name", args.name,
                               "--include", sections.name, args.program],
                              check=True, capture_output=True, text=True).stdout
    # The exit codes the help lists under its own heading are the page's EXIT STATUS.
    page = page.replace('.SS "Exit codes:"', ".SH \"EXIT STATUS\"")
    # No time in gzip's header, so that the same sources make the same file.
    with open(args.output, "wb") as out:
        out.write(gzip.compress(page.encode("utf-8"), compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
