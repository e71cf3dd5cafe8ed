"""The Debian package, installed in a throw-away copy of this machine: the program on
PATH, its desktop entry and icons, the Python client for Debian's python3 running the
README's script from outside the checkout, and its removal leaving nothing behind."""

import configparser
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

import lumora
from tests.e2e import readme_script
from tests.e2e.lumora_process import REPO, XServer

FRESH_ROOT = Path(__file__).with_name("fresh_root.sh")
DEBIAN_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
WHERE_FOUND = "import lumora, sys; print(sys.executable, lumora.__file__, lumora.find_executable(), lumora.__version__)"
PACKAGE_FILES = ["/usr/bin/lumora", "/usr/lib/python3/dist-packages/lumora", "/usr/share/applications/lumora.desktop",
                 "/usr/share/doc/lumora"]


def can_make_fresh_roots():
    """Mounting an overlay takes root, and a machine that allows private mount namespaces."""
    return os.geteuid() == 0 and shutil.which("unshare") and shutil.which("nsenter") \
        and subprocess.run(["unshare", "--mount", "true"], capture_output=True).returncode == 0


class FreshRoot:
    """A copy of this machine whose changes vanish with it (fresh_root.sh), with the
    folder `home` as /home/trader, where commands run as root with a clean environment."""

    def __init__(self, home):
        self.layers = tempfile.mkdtemp(prefix="lumora-fresh-root-")
        # The holder keeps the copy until its input closes, which also happens if this
        # process dies, so that no outcome leaves the copy behind.
        self.holder = subprocess.Popen(["unshare", "--mount", str(FRESH_ROOT), self.layers, str(home), str(REPO)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if self.holder.stdout.readline() != b"ready\n":
            problem = self.holder.stderr.read().decode()
            self.close()
            raise AssertionError(f"no fresh root: {problem}")

    def command(self, *args, **env):
        return ["nsenter", f"--target={self.holder.pid}", "--mount", "--root", "--wd", "--",
                "env", "-i", f"PATH={DEBIAN_PATH}", "HOME=/home/trader", *(f"{k}={v}" for k, v in env.items()), *args]

    def run(self, *args):
        """The command's output; a failure names the command and what it wrote."""
        done = subprocess.run(self.command(*args), capture_output=True, text=True, timeout=300)
        if done.returncode:
            raise AssertionError(f"{' '.join(args)} ended with status {done.returncode}:\n{done.stdout}{done.stderr}")
        return done.stdout

    def path(self, inside):
        """A path inside the copy, as this process reaches it."""
        return Path(f"/proc/{self.holder.pid}/root{inside}")

    def close(self):
        self.holder.communicate(timeout=60)  # closes its input, which ends it
        os.rmdir(self.layers)


def png_size(path):
    return struct.unpack(">II", path.read_bytes()[16:24])


@unittest.skipUnless(can_make_fresh_roots(), "installing into a fresh root needs root and private mount namespaces")
class InstalledPackageTest(unittest.TestCase):
    def test_install_run_the_readme_script_and_remove(self):
        x = XServer()  # first, so that the fresh root finds its socket folder to take in
        self.addCleanup(x.close)
        deb = subprocess.run([REPO / "scripts" / "package.sh"], stdout=subprocess.PIPE, text=True, check=True,
                             timeout=3600).stdout.split()[-1]
        home = Path(tempfile.mkdtemp(prefix="lumora-home-"))
        self.addCleanup(shutil.rmtree, home)
        shutil.copy(deb, home / "lumora.deb")
        readme_script.write_candles(home)
        (home / "readme.py").write_text(readme_script.readme_script())
        root = FreshRoot(home)
        self.addCleanup(root.close)

        self.assertFalse(root.path(f"{REPO}/python").exists(), "the checkout is in sight")

        root.run("dpkg", "-i", "lumora.deb")  # its dependencies are this Debian's packages
        self.assertEqual(sorted(path.name for path in root.path("/usr/share/doc/lumora/examples").iterdir()),
                         sorted(path.name for path in (REPO / "examples").iterdir() if path.suffix in (".py", ".csv")))
        found = root.run("python3", "-c", WHERE_FOUND).split()
        self.assertEqual(found, ["/usr/bin/python3", "/usr/lib/python3/dist-packages/lumora/__init__.py",
                                 "/usr/bin/lumora", lumora.__version__])
        entry = configparser.ConfigParser(interpolation=None)
        entry.read_string(root.path("/usr/share/applications/lumora.desktop").read_text())
        self.assertEqual(shutil.which(entry["Desktop Entry"]["Exec"], path=str(root.path("/usr/bin"))),
                         str(root.path("/usr/bin/lumora")))
        icons = {icon.parts[-3]: png_size(icon) for icon in
                 root.path("/usr/share/icons/hicolor").glob(f"*/apps/{entry['Desktop Entry']['Icon']}.png")}
        self.assertIn("256x256", icons)
        for folder, size in icons.items():  # "128x128@2" holds 256 by 256 pixels
            edge, _, scale = folder.partition("@")
            side = int(edge.split("x")[0]) * int(scale or 1)
            self.assertEqual(size, (side, side), folder)

        script = readme_script.start(self, root.command("python3", "readme.py", DISPLAY=x.env["DISPLAY"]))
        readme_script.drive(self, x, script)

        root.run("dpkg", "--purge", "lumora")
        self.assertEqual([path for path in PACKAGE_FILES if root.path(path).exists()], [])
        self.assertEqual(list(root.path("/usr/share/icons/hicolor").glob("*/apps/lumora.png")), [])


if __name__ == "__main__":
    unittest.main()
