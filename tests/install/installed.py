"""What the install tests share: the build under test, an install of it into a folder of its
own, and a run of its tests that says "skipped" to ctest when nothing could be tested here."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

BUILD = pathlib.Path(os.environ["CHARTREC_BUILD_DIR"])
SOURCE = pathlib.Path(os.environ["CHARTREC_SOURCE_DIR"])
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
# What ctest counts as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def cached(name):
    """A setting of the build's CMake cache, "" when it has none."""
    for line in (BUILD / "CMakeCache.txt").read_text().splitlines():
        if line.split(":")[0] == name and "=" in line:
            return line.split("=", 1)[1]
    return ""


def run(command, **options):
    """Runs a command, its output as text; never reads the terminal."""
    options.setdefault("capture_output", True)
    options.setdefault("text", True)
    options.setdefault("errors", "replace")
    if "input" not in options:
        options.setdefault("stdin", subprocess.DEVNULL)
    options.setdefault("timeout", 120)
    return subprocess.run(command, **options)


class InstalledTree:
    """`cmake --install` of the build into a new folder, removed afterwards."""

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="chartrec-install-")
        self.prefix = pathlib.Path(self.folder.name) / "prefix"
        done = run([CMAKE, "--install", str(BUILD), "--prefix", str(self.prefix)])
        if done.returncode != 0:
            self.folder.cleanup()
            raise AssertionError("cmake --install failed: " + done.stdout + done.stderr)
        return self

    def __exit__(self, *exception):
        self.folder.cleanup()

    def __truediv__(self, path):
        return self.prefix / path


class InstalledTreeTest(unittest.TestCase):
    """Tests of one install of the build, made before the first and removed after the last."""

    @classmethod
    def setUpClass(cls):
        cls.tree = InstalledTree().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.tree.__exit__(None, None, None)


def main():
    """Runs the calling module's tests; exit code 77 when every one was skipped."""
    program = unittest.main(module="__main__", exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun > 0 and len(result.skipped) == result.testsRun:
        sys.exit(SKIPPED)
    sys.exit(0)
