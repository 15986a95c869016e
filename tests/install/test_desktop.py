"""The installed desktop entry and its icon: valid as the freedesktop specifications have them,
drawn at every size, and the entry's command opening the recorder in a window."""
import configparser
import os
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from installed import InstalledTreeTest, main, run

ENTRY = "share/applications/chartrec.desktop"


class DesktopTest(InstalledTreeTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(cls.tree / ENTRY, encoding="utf-8")
        cls.entry = entry["Desktop Entry"]

    def test_the_entry_is_valid_with_no_warning(self):
        if shutil.which("desktop-file-validate") is None:
            self.skipTest("needs desktop-file-utils (scripts/setup.sh test)")
        done = run(["desktop-file-validate", str(self.tree / ENTRY)])
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))

    def test_the_icon_is_drawn_at_every_size_and_as_svg(self):
        folder = self.tree / "share/icons/hicolor"
        sizes = sorted(int(path.parent.parent.name.split("x")[0])
                       for path in folder.glob("*x*/apps/" + self.entry["Icon"] + ".png"))
        self.assertTrue({16, 32, 48, 256} <= set(sizes), sizes)
        for size in sizes:
            with self.subTest(size=size):
                png = (folder / f"{size}x{size}/apps/{self.entry['Icon']}.png").read_bytes()
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", png[16:24]), (size, size))
        svg = ElementTree.parse(folder / f"scalable/apps/{self.entry['Icon']}.svg").getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")

    def test_the_entrys_command_opens_the_recorder_in_a_window(self):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None:
            self.skipTest("needs Xvfb and xdotool (scripts/setup.sh test)")
        command = shlex.split(self.entry["Exec"])
        self.assertTrue((self.tree / "bin" / command[0]).is_file(), command)
        with tempfile.TemporaryDirectory() as folder, tempfile.TemporaryFile() as number:
            server = subprocess.Popen(["Xvfb", "-displayfd", str(number.fileno()), "-screen", "0",
                                       "1024x768x24", "-nolisten", "tcp"],
                                      pass_fds=[number.fileno()], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            try:
                display = ""
                for _ in range(100):
                    number.seek(0)
                    display = number.read().decode().strip()
                    if display or server.poll() is not None:
                        break
                    time.sleep(0.1)
                if not display:
                    self.skipTest("Xvfb did not start")
                # As a menu starts it: the program found on the PATH, no terminal.
                environment = dict(os.environ, DISPLAY=":" + display,
                                   PATH=str(self.tree / "bin") + ":" + os.environ["PATH"])
                environment.pop("WAYLAND_DISPLAY", None)
                recorder = subprocess.Popen(command, cwd=folder, env=environment,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.PIPE, start_new_session=True)
                found = run(["timeout", "20", "xdotool", "search", "--sync", "--name", "^chartrec"],
                            env=environment)
                self.assertEqual(found.returncode, 0, "no window named chartrec")
                recorder.send_signal(signal.SIGTERM)
                _, said = recorder.communicate(timeout=20)
                self.assertEqual(recorder.returncode, 128 + signal.SIGTERM, said.decode())
            finally:
                server.terminate()
                server.wait()


if __name__ == "__main__":
    main()
