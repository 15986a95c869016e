"""`cmake --install` into a prefix of its own: every file where a Debian program has it, and the
installed varn running the installed chartrec, with nothing from the build or the source tree."""
import os
import pathlib
import re
import shutil
import tempfile

from installed import BUILD, SOURCE, cached, main, run, InstalledTreeTest

PLACES = [
    ("bin/varn", "the launcher"),
    ("lib/chartrec/chartrec", "the module, varn's helper"),
    ("lib/chartrec/chartrec-headless", "the module without the host libraries"),
    ("share/man/man1/varn.1.gz", "varn's man page"),
    ("share/man/man1/chartrec.1.gz", "chartrec's man page"),
    ("share/bash-completion/completions/varn", "bash's completion"),
    ("share/zsh/vendor-completions/_varn", "zsh's completion"),
    ("share/applications/chartrec.desktop", "the desktop entry"),
    ("share/icons/hicolor/scalable/apps/chartrec.svg", "the icon"),
    ("share/icons/hicolor/48x48/apps/chartrec.png", "the icon at 48 pixels"),
    ("lib/systemd/system/chartrec-station.service", "the station's unit"),
    ("lib/systemd/system/chartrec-station@.service", "the stations' template unit"),
    ("share/doc/chartrec/README.md", "the README"),
    ("share/doc/chartrec/docs/running.md", "the docs"),
    ("share/doc/chartrec/examples/station.conf", "a station's options"),
]


class InstallTest(InstalledTreeTest):
    def test_every_file_is_where_a_debian_program_has_it(self):
        for path, what in PLACES:
            with self.subTest(path=path):
                self.assertTrue((self.tree / path).is_file(), f"{what} is not at {path}")
        for program in ("bin/varn", "lib/chartrec/chartrec", "lib/chartrec/chartrec-headless"):
            self.assertTrue(os.access(self.tree / program, os.X_OK), program)

    def test_the_installed_varn_runs_the_installed_chartrec_from_anywhere(self):
        with tempfile.TemporaryDirectory() as elsewhere:
            # A chartrec in the current folder and on the PATH is never the one started.
            decoy = pathlib.Path(elsewhere) / "chartrec"
            decoy.write_text("#!/bin/sh\ntouch decoy-ran\nexit 42\n")
            decoy.chmod(0o755)
            environment = dict(os.environ, PATH=elsewhere + ":" + os.environ["PATH"])
            done = run([str(self.tree / "bin/varn"), "--video", "headless", "--input", "sine:1",
                        "--samples", "50", "--screenshot", "chart.png", "--roll", "roll.pdf"],
                       cwd=elsewhere, env=environment)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertFalse((pathlib.Path(elsewhere) / "decoy-ran").exists())
            self.assertEqual((pathlib.Path(elsewhere) / "chart.png").read_bytes()[:8],
                             b"\x89PNG\r\n\x1a\n")
            self.assertTrue((pathlib.Path(elsewhere) / "roll.pdf").read_bytes().startswith(b"%PDF"))

    def test_without_its_helper_varn_says_where_it_looked_in_one_line(self):
        with tempfile.TemporaryDirectory() as copy:
            bin_folder = pathlib.Path(copy) / "bin"
            bin_folder.mkdir()
            shutil.copy2(self.tree / "bin/varn", bin_folder / "varn")
            # Present but not a program: not taken either.
            (pathlib.Path(copy) / "lib/chartrec").mkdir(parents=True)
            (pathlib.Path(copy) / "lib/chartrec/chartrec").write_text("")
            done = run([str(bin_folder / "varn"), "--video", "headless", "--samples", "1"],
                       cwd=copy)
            self.assertEqual(done.returncode, 2)
            self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
            self.assertIn("cannot find chartrec", done.stderr)
            self.assertIn("/lib/chartrec/chartrec", done.stderr)

    def test_a_headless_test_signal_run_starts_the_build_that_loads_only_the_cpp_runtime(self):
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                            run(["readelf", "-d", str(self.tree / "lib/chartrec/chartrec-headless")]
                                ).stdout)
        runtime = r"lib(c|m|gcc_s|stdc\+\+|asan|ubsan)\.so\.\d+|ld-linux.*"
        self.assertEqual([library for library in needed if not re.fullmatch(runtime, library)], [])
        # Which program varn starts: each stand-in leaves its name.
        with tempfile.TemporaryDirectory() as copy:
            folder = pathlib.Path(copy)
            (folder / "bin").mkdir()
            shutil.copy2(self.tree / "bin/varn", folder / "bin/varn")
            (folder / "lib/chartrec").mkdir(parents=True)
            for name in ("chartrec", "chartrec-headless"):
                stand_in = folder / "lib/chartrec" / name
                stand_in.write_text(f"#!/bin/sh\necho {name} > \"$PWD/started\"\n")
                stand_in.chmod(0o755)
            noise = ["--video", "headless", "--input", "noise", "--samples", "1"]
            for options, started in ((noise, "chartrec-headless"),
                                     (noise + ["--screenshot", "a.png"], "chartrec"),
                                     (["--input", "noise", "--samples", "1"], "chartrec")):
                with self.subTest(options=options):
                    done = run([str(folder / "bin/varn")] + options, cwd=copy)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual((folder / "started").read_text().strip(), started)
            # An install without the headless build runs everything in chartrec.
            (folder / "lib/chartrec/chartrec-headless").unlink()
            done = run([str(folder / "bin/varn")] + noise, cwd=copy)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual((folder / "started").read_text().strip(), "chartrec")

    def test_the_programs_name_no_folder_of_the_build_or_the_source_tree(self):
        if cached("CHARTREC_SANITIZE") == "ON":
            self.skipTest("the sanitizers' reports name the source files")
        # Debug information names the sources; what the programs read at run time may not.
        for program in ("bin/varn", "lib/chartrec/chartrec", "lib/chartrec/chartrec-headless"):
            for section in (".rodata", ".data"):
                with self.subTest(program=program, section=section):
                    dump = run(["readelf", "-p", section, str(self.tree / program)]).stdout
                    for folder in {str(BUILD.resolve()), str(SOURCE.resolve())}:
                        named = [line for line in dump.splitlines() if folder in line]
                        self.assertEqual(named, [])


if __name__ == "__main__":
    main()
