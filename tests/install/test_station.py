"""The installed station units: `systemd-analyze verify` passes on them, and their commands, run
as systemd runs them, record a station that a crash restarts and SIGTERM stops cleanly."""
import os
import pathlib
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from installed import main, run, InstalledTreeTest

UNITS = "lib/systemd/system"
NAME = "bench"  # the template's instance


def unit_settings(path):
    """A unit file's [Service] settings, each name with its values in order."""
    settings, section = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            section = line.strip("[]")
        elif section == "Service" and "=" in line and not line.startswith("#"):
            name, value = line.split("=", 1)
            settings.setdefault(name, []).append(value)
    return settings


def riff_is_whole(data):
    """A RIFF file whose chunks add up to exactly its length, with its format and its data."""
    if data[:4] != b"RIFF" or int.from_bytes(data[4:8], "little") != len(data) - 8:
        return False
    offset, chunks = 12, set()
    while offset + 8 <= len(data):
        size = int.from_bytes(data[offset + 4:offset + 8], "little")
        chunks.add(data[offset:offset + 4])
        offset += 8 + size + (size & 1)
    return offset == len(data) and {b"fmt ", b"data"} <= chunks


class Station:
    """The template's instance NAME as systemd would run it: specifiers, the environment and its
    file, the state folder, ExecStart, the main process signalled, ExecStopPost."""

    def __init__(self, unit, state, options):
        self.settings = unit_settings(unit)
        self.state = state
        conf = state.parent / f"{NAME}.conf"
        conf.write_text(f"# a station for the test\nVARN_OPTIONS={options}\n")
        # A sanitised module dies of a crash's signal too, instead of reporting it.
        self.environment = dict(os.environ, ASAN_OPTIONS="handle_segv=0:handle_abort=0")
        for assignment in self.settings.get("Environment", []):
            name, value = assignment.split("=", 1)
            self.environment[name] = value
        for line in conf.read_text().splitlines():
            if "=" in line and not line.startswith("#"):
                name, value = line.split("=", 1)
                self.environment[name] = value
        self.folder = pathlib.Path(self.expanded(self.settings["WorkingDirectory"][0]))
        self.folder.mkdir(parents=True, exist_ok=True)

    def expanded(self, text):
        specifiers = {"i": NAME, "S": str(self.state), "%": "%"}
        return re.sub(r"%(.)", lambda found: specifiers[found.group(1)], text)

    def command(self, setting):
        words = []
        for word in shlex.split(self.expanded(self.settings[setting][0])):
            if word.startswith("$") and not word.startswith("$$"):
                words += self.environment.get(word[1:], "").split()
            else:
                words.append(word.replace("$$", "$"))
        return words

    def start(self):
        return subprocess.Popen(self.command("ExecStart"), cwd=self.folder, env=self.environment,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, start_new_session=True)

    def stopped(self):
        run(self.command("ExecStopPost"), cwd=self.folder, env=self.environment)

    def exit_codes(self, setting):
        return {int(code) for value in self.settings.get(setting, []) for code in value.split()}

    def restarts_after(self, code):
        """Whether systemd starts the service again after its main process exits with `code`:
        with Restart=on-failure, after any exit but a clean one or one it is told to leave."""
        if self.settings.get("Restart") != ["on-failure"]:
            return False
        clean = code == 0 or code in self.exit_codes("SuccessExitStatus")
        return not clean and code not in self.exit_codes("RestartPreventExitStatus")


def module_of(launcher):
    """The pid of chartrec, the launcher's one child."""
    for _ in range(100):
        children = pathlib.Path(f"/proc/{launcher}/task/{launcher}/children").read_text().split()
        if children:
            return int(children[0])
        time.sleep(0.05)
    raise AssertionError("varn started no chartrec")


class StationTest(InstalledTreeTest):
    def test_systemd_analyze_verify_passes_on_both_units(self):
        if shutil.which("systemd-analyze") is None:
            self.skipTest("needs systemd's systemd-analyze (scripts/setup.sh test)")
        with tempfile.TemporaryDirectory() as folder:
            instance = pathlib.Path(folder) / f"chartrec-station@{NAME}.service"
            instance.symlink_to(self.tree / UNITS / "chartrec-station@.service")
            # Its man page, named by Documentation=, is looked up where the install put it.
            environment = dict(os.environ, MANPATH=str(self.tree / "share/man"))
            for unit in (self.tree / UNITS / "chartrec-station.service", instance):
                with self.subTest(unit=unit.name):
                    done = run(["systemd-analyze", "verify", str(unit)], env=environment)
                    self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_a_station_is_restarted_after_a_crash_and_stopped_cleanly_by_sigterm(self):
        with tempfile.TemporaryDirectory() as folder:
            state = pathlib.Path(folder) / "state"
            station = Station(self.tree / UNITS / "chartrec-station@.service", state,
                              "--input sine:2 --rate 400 --record samples.wav --roll roll.pdf")
            # How a run ends, how varn then exits, and whether systemd starts it again.
            cases = [("SIGTERM to the service", signal.SIGTERM, 128 + signal.SIGTERM, False),
                     ("chartrec crashes", signal.SIGSEGV, 128 + signal.SIGSEGV, True)]
            for how, sent, code, restarted in cases:
                with self.subTest(how=how):
                    time.sleep(1.1)  # each start's folder is named to the second
                    launcher = station.start()
                    time.sleep(1.5)
                    if sent == signal.SIGTERM:
                        launcher.send_signal(sent)  # KillMode=mixed: the main process alone
                    else:
                        os.kill(module_of(launcher.pid), sent)
                    _, said = launcher.communicate(timeout=60)
                    station.stopped()
                    self.assertEqual(launcher.returncode, code, said.decode())
                    self.assertEqual(station.restarts_after(code), restarted)
            runs = sorted(station.folder.iterdir())
            self.assertEqual(len(runs), len(cases), runs)
            for started, (how, sent, _, _) in zip(runs, cases):
                with self.subTest(run=how):
                    self.assertRegex(started.name, r"^\d{8}-\d{6}$")
                    self.assertTrue(riff_is_whole((started / "samples.wav").read_bytes()))
                    # The roll is written when a run ends, not when it crashes.
                    if sent == signal.SIGTERM:
                        roll = (started / "roll.pdf").read_bytes()
                        self.assertTrue(roll.rstrip().endswith(b"%%EOF"))

    def test_bad_options_are_not_tried_again_and_leave_no_folder(self):
        with tempfile.TemporaryDirectory() as folder:
            station = Station(self.tree / UNITS / "chartrec-station@.service",
                              pathlib.Path(folder) / "state", "--rate 0 --record samples.wav")
            launcher = station.start()
            _, said = launcher.communicate(timeout=60)
            station.stopped()
            self.assertEqual(launcher.returncode, 2, said.decode())
            self.assertEqual(said.decode().count("\n"), 1, said.decode())
            self.assertFalse(station.restarts_after(launcher.returncode))
            self.assertEqual(list(station.folder.iterdir()), [])


if __name__ == "__main__":
    main()
