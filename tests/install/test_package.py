"""The Debian package CPack makes of this build: its fields, its files, the programs run from a
root it is unpacked into, and, as root on Debian, installed with apt and purged again."""
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

from installed import BUILD, InstalledTree, main, run

CPACK = os.environ.get("CPACK_COMMAND", "cpack")
STATION = "chartrec-station@packagetest.service"


def packages_of_linked_libraries(program):
    """The Debian packages holding the libraries a program links to itself (its NEEDED)."""
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                        run(["readelf", "-d", str(program)]).stdout)
    resolved = dict(re.findall(r"^\s*(\S+) => (\S+)", run(["ldd", str(program)]).stdout,
                               re.MULTILINE))
    packages = set()
    for library in needed:
        path = resolved[library]
        for place in (path, os.path.realpath(path), re.sub(r"^/usr/lib/", "/lib/", path),
                      re.sub(r"^/lib/", "/usr/lib/", path)):
            found = run(["dpkg", "-S", place])
            if found.returncode == 0:
                packages.add(found.stdout.split(":")[0])
                break
        else:
            raise AssertionError(f"no package holds {library} ({path})")
    return packages


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The package named by CHARTREC_PACKAGE (one scripts/package.sh made), or one made here.
        cls.folder = tempfile.TemporaryDirectory(prefix="chartrec-package-")
        if os.environ.get("CHARTREC_PACKAGE"):
            cls.package = pathlib.Path(os.environ["CHARTREC_PACKAGE"])
            assert cls.package.is_absolute() and cls.package.is_file(), cls.package
            return
        made = run([CPACK, "--config", str(BUILD / "CPackConfig.cmake"), "-B", cls.folder.name],
                   timeout=600)
        assert made.returncode == 0, made.stdout + made.stderr
        cls.package = next(pathlib.Path(cls.folder.name).glob("chartrec_*.deb"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def field(self, name):
        return run(["dpkg-deb", "--field", str(self.package), name]).stdout.strip()

    def test_the_package_has_the_projects_version_a_description_and_its_libraries(self):
        version = run([str(BUILD / "varn"), "--version"]).stdout.split()[-1]
        self.assertEqual(self.field("Package"), "chartrec")
        self.assertEqual(self.field("Version"), version)
        self.assertEqual(self.package.name, f"chartrec_{version}_{self.field('Architecture')}.deb")
        self.assertGreater(len(self.field("Description").splitlines()), 1)
        depends = {re.sub(r"\s*\(.*\)", "", entry).strip()
                   for entry in self.field("Depends").split(",")}
        for program in ("varn", "chartrec", "chartrec-headless"):
            for package in packages_of_linked_libraries(BUILD / program):
                with self.subTest(program=program, package=package):
                    self.assertIn(package, depends)

    def test_the_package_holds_exactly_what_an_install_puts_under_usr(self):
        listing = run(["dpkg-deb", "--contents", str(self.package)]).stdout.splitlines()
        packaged = {line.split()[-1].removeprefix("./usr/") for line in listing
                    if not line.startswith("d")}
        with InstalledTree() as tree:
            installed = {str(path.relative_to(tree.prefix)) for path in tree.prefix.rglob("*")
                         if not path.is_dir()}
        self.assertEqual(packaged, installed)

    def test_the_programs_run_from_a_root_the_package_is_unpacked_into(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertEqual(run(["dpkg-deb", "-x", str(self.package), root]).returncode, 0)
            varn = pathlib.Path(root) / "usr/bin/varn"
            self.assertEqual(run([str(varn), "--version"]).stdout.split()[-1],
                             self.field("Version"))
            done = run([str(varn), "--video", "headless", "--input", "sine:1", "--samples", "100",
                        "--record", "samples.csv"], cwd=root)
            self.assertEqual(done.returncode, 0, done.stderr)
            rows = (pathlib.Path(root) / "samples.csv").read_text().splitlines()
            self.assertEqual(sum(row[:1].isdigit() for row in rows), 100)

    def test_apt_installs_it_runs_it_and_purges_every_file_of_it(self):
        if os.geteuid() != 0 or shutil.which("apt-get") is None:
            self.skipTest("installs the package on this machine: needs root and apt-get")
        if run(["dpkg", "-s", "chartrec"]).returncode == 0:
            self.skipTest("chartrec is installed on this machine already: left as it is")
        apt = ["apt-get", "-y", "-qq", "-o", "DPkg::Lock::Timeout=300"]
        environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        files = []
        installed = run(apt + ["install", str(self.package)], env=environment, timeout=600)
        try:
            self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
            files = run(["dpkg", "-L", "chartrec"]).stdout.splitlines()
            self.assertIn("/usr/bin/varn", files)
            self.assertEqual(run(["varn", "--version"], env=dict(os.environ, PATH="/usr/bin:/bin"))
                             .stdout.split()[-1], self.field("Version"))
            self.assertEqual(run(["man", "-w", "varn"]).stdout.strip(),
                             "/usr/share/man/man1/varn.1.gz")
            with tempfile.TemporaryDirectory() as folder:
                done = run(["/usr/bin/varn", "--video", "headless", "--input", "sine:1",
                            "--samples", "100", "--screenshot", "chart.png"], cwd=folder)
                self.assertEqual(done.returncode, 0, done.stderr)
            # A station enabled (as systemctl does it without a running systemd too) goes with
            # the package.
            enabled = run(["systemctl", "enable", STATION])
            self.assertEqual(enabled.returncode, 0, enabled.stderr)
        finally:
            purged = run(apt + ["purge", "chartrec"], env=environment, timeout=600)
        self.assertEqual(purged.returncode, 0, purged.stdout + purged.stderr)
        self.assertNotEqual(run(["dpkg", "-s", "chartrec"]).returncode, 0)
        left = [path for path in files if os.path.lexists(path) and not os.path.isdir(path)]
        self.assertEqual(left, [])
        links = subprocess.run(["find", "/etc/systemd/system", "-name", "chartrec-station*"],
                               capture_output=True, text=True).stdout
        self.assertEqual(links, "")


if __name__ == "__main__":
    main()
