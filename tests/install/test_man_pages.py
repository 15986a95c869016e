"""The installed man pages as man shows them: every option and exit code of the programs' own
--help, and the keys, hotkeys, inputs and files of the docs, each in its section."""
import os
import re

from installed import SOURCE, main, run, InstalledTreeTest

# A man page's section, the doc and heading it is made from.
DOC_SECTIONS = [
    ("KEYS", "README.md", "The module's keys"),
    ("HOTKEYS", "README.md", "Hotkeys"),
    ("INPUTS", "docs/running.md", "Inputs"),
    ("FILES", "docs/install.md", "Files"),
]
PROGRAMS = [("varn", os.environ["VARN_PROGRAM"]), ("chartrec", os.environ["CHARTREC_PROGRAM"])]


def plain(text):
    return re.sub(r"\s+", " ", text).strip()


def shown(page):
    """The page as man shows it in plain ASCII, wide enough for no line to break: its sections
    by heading, each as one line of text."""
    environment = dict(os.environ, MANWIDTH="1000", LC_ALL="C", MAN_KEEP_FORMATTING="")
    done = run(["man", "-l", str(page)], env=environment)
    assert done.returncode == 0, done.stderr
    text = run(["col", "-b"], input=done.stdout).stdout
    sections, heading = {}, None
    for line in text.splitlines():
        if re.match(r"^[A-Z][A-Z ]+$", line):
            heading = line.strip()
            sections[heading] = ""
        elif heading:
            sections[heading] += " " + line
    return {name: plain(body) for name, body in sections.items()}


def first_cells(path, heading):
    """The first cell of each row of the tables under a heading of a doc, as it reads."""
    cells, inside = [], False
    for line in (SOURCE / path).read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            inside = line.lstrip("# ").strip() == heading
        elif inside and line.startswith("|") and not line.startswith("|-"):
            cell = re.split(r"(?<!\\)\|", line)[1].strip().replace("`", "")
            cells.append(re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", cell))  # a link as its text
    return cells[1:] if cells else cells  # the header row left out


def help_of(program):
    done = run([program, "--help"])
    assert done.returncode == 0, done.stderr
    options = set()
    for line in done.stdout.split("Exit codes:")[0].splitlines():
        found = re.match(r"^\s+(-\S+)", line)
        if found:
            options.update(found.group(1).split(","))
    codes = [plain(line) for line in done.stdout.split("Exit codes:")[1].splitlines()
             if line.strip()]
    return options, codes


class ManPagesTest(InstalledTreeTest):
    def test_each_page_shows_the_options_and_exit_codes_of_its_programs_help(self):
        for name, program in PROGRAMS:
            page = shown(self.tree / f"share/man/man1/{name}.1.gz")
            options, codes = help_of(program)
            self.assertTrue(codes, f"no exit codes in {name} --help")
            described = page.get("OPTIONS", "") + " " + page.get("DESCRIPTION", "")
            for option in options:
                with self.subTest(page=name, option=option):
                    self.assertRegex(described, r"(^|[\s,|(])" + re.escape(option) + r"\b")
            for code in codes:
                with self.subTest(page=name, code=code):
                    self.assertIn(code, page.get("EXIT STATUS", ""))

    def test_each_page_shows_the_keys_hotkeys_inputs_and_files_of_the_docs(self):
        for name, _ in PROGRAMS:
            page = shown(self.tree / f"share/man/man1/{name}.1.gz")
            for section, path, heading in DOC_SECTIONS:
                cells = first_cells(path, heading)
                self.assertTrue(cells, f"no table under {heading} in {path}")
                for cell in cells:
                    with self.subTest(page=name, section=section, row=cell):
                        self.assertIn(plain(cell), page.get(section, ""))


if __name__ == "__main__":
    main()
