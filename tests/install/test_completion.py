"""The installed completion scripts, loaded by bash (with bash-completion) and zsh (with
compinit) in a pseudo-terminal, and Tab pressed after varn's options."""
import fcntl
import os
import pathlib
import pty
import re
import select
import shutil
import signal
import struct
import tempfile
import termios
import time

from installed import InstalledTreeTest, SOURCE, main

BASH_COMPLETION = pathlib.Path("/usr/share/bash-completion/bash_completion")
FILES = ["alpha.csv", "beta.wav", "gamma.png"]
FOLDER = "subfolder"


def documented_input_kinds():
    """The words of the inputs table in docs/running.md: auto, capture, file, ..."""
    kinds, inside = [], False
    for line in (SOURCE / "docs/running.md").read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            inside = line.strip("# ") == "Inputs"
        elif inside and line.startswith("| `"):
            first = line.split("|")[1]
            kinds += re.findall(r"`([a-z]+)", first)
    return kinds


class Terminal:
    """A shell in a pseudo-terminal, 200 columns wide, and all it wrote."""

    def __init__(self, argv, environment, folder):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            os.chdir(folder)
            os.execve(argv[0], argv, environment)
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        self.written = ""

    def type(self, keys):
        os.write(self.master, keys.encode())

    def wait_for(self, found, seconds=10):
        """What was written from now on until `found` holds of it, or the time runs out."""
        start, deadline = len(self.written), time.monotonic() + seconds
        while time.monotonic() < deadline:
            if select.select([self.master], [], [], 0.1)[0]:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                self.written += chunk.decode(errors="replace")
                # Escape sequences out, so that only what shows is left.
                shown = re.sub(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-B]|[=>])", "",
                               self.written[start:])
                if found(shown):
                    return shown
        return re.sub(r"\x1b(\[[0-9;?]*[ -/]*[@-~]|[()][0-9A-B]|[=>])", "", self.written[start:])

    def run(self, command):
        self.type(command + "; echo DONE''$?\r")
        shown = self.wait_for(lambda text: re.search(r"DONE\d", text))
        assert "DONE0" in shown, f"{command}: {shown}"

    def close(self):
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.master)


class CompletionTest(InstalledTreeTest):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="chartrec-completion-")
        for name in FILES:
            pathlib.Path(self.folder, name).write_text("")
        pathlib.Path(self.folder, FOLDER).mkdir()
        self.environment = {"PATH": os.environ["PATH"], "HOME": self.folder, "TERM": "xterm",
                            "LC_ALL": "C", "INPUTRC": "/dev/null", "PS1": "$ ", "PROMPT": "$ "}

    def tearDown(self):
        shutil.rmtree(self.folder)

    # Each case: what is typed, and words that must be offered.
    def cases(self):
        kinds = documented_input_kinds()
        self.assertIn("file", kinds)
        return [
            ("varn --video ", ["window", "terminal", "headless"]),
            ("varn --input ", kinds),
            ("varn --record ", FILES + [FOLDER]),
            ("varn --roll ", FILES + [FOLDER]),
            ("varn --screenshot ", FILES + [FOLDER]),
            ("varn --input file:", FILES + [FOLDER]),
            ("varn --input raw:", FILES + [FOLDER]),
            ("varn --roll-l", ["--roll-layout"]),
        ]

    def check(self, terminal):
        for typed, offered in self.cases():
            with self.subTest(typed=typed):
                terminal.type(typed + "\t\t")
                pattern = [re.compile(r"(?<![\w-])" + re.escape(word)) for word in offered]
                shown = terminal.wait_for(lambda text: all(p.search(text) for p in pattern), 5)
                for word in offered:
                    self.assertRegex(shown, r"(?<![\w-])" + re.escape(word))
                # Once the shell is done with both Tabs, Ctrl-C gives the line up for a new one.
                terminal.wait_for(lambda text: False, 0.3)
                terminal.type("\x03")
                terminal.wait_for(lambda text: "$ " in text, 5)

    def test_bash_completes_the_options_values_and_file_names(self):
        if not BASH_COMPLETION.exists():
            self.skipTest("needs bash-completion (scripts/setup.sh test)")
        terminal = Terminal(["/bin/bash", "--norc", "--noprofile", "-i"], self.environment,
                            self.folder)
        try:
            terminal.run(f"source {BASH_COMPLETION}")
            terminal.run(f"source {self.tree / 'share/bash-completion/completions/varn'}")
            self.check(terminal)
        finally:
            terminal.close()

    def test_zsh_completes_the_options_values_and_file_names(self):
        zsh = shutil.which("zsh")
        if zsh is None:
            self.skipTest("needs zsh (scripts/setup.sh test)")
        terminal = Terminal([zsh, "-f", "-i"], self.environment, self.folder)
        try:
            folder = self.tree / "share/zsh/vendor-completions"
            terminal.run(f"fpath=({folder} $fpath); autoload -Uz compinit;"
                         f" compinit -u -d {self.folder}/.zcompdump")
            self.check(terminal)
        finally:
            terminal.close()


if __name__ == "__main__":
    main()
