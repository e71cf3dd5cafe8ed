"""The package installs with pip from the repository, offline."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from importlib.util import find_spec

PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@unittest.skipUnless(find_spec("pip") and find_spec("setuptools") and find_spec("wheel"),
                     "this interpreter lacks pip, setuptools or wheel, which an offline install needs")
class PipInstallTest(unittest.TestCase):
    def test_offline_install_and_import(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "source")  # setuptools writes build files beside the source
            shutil.copytree(PACKAGE_ROOT, source, ignore=shutil.ignore_patterns("tests", "__pycache__"))
            target = os.path.join(folder, "site")
            subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-build-isolation", "--no-index",
                            "--no-deps", "--target", target, source], check=True, capture_output=True, timeout=300)
            found = subprocess.run(
                [sys.executable, "-c", "import lumora, importlib.resources as r; print(lumora.__file__); "
                 "print(lumora.Lumora.wait_idle.__doc__); print(r.files('lumora').joinpath('py.typed').is_file())"],
                cwd=folder, env={**os.environ, "PYTHONPATH": target}, capture_output=True, text=True, check=True)
        self.assertTrue(found.stdout.startswith(os.path.join(target, "lumora", "__init__.py")))
        self.assertIn("every command written before", found.stdout)
        self.assertTrue(found.stdout.endswith("True\n"), "the package says it has type hints (py.typed)")


if __name__ == "__main__":
    unittest.main()
