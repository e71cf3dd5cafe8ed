"""The package installs with pip from the repository, offline, under the project's version."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from importlib.util import find_spec
from pathlib import Path

import lumora

PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
REPO = Path(PACKAGE_ROOT).parent


class VersionTest(unittest.TestCase):
    def test_the_client_has_the_projects_version(self):
        cmake = re.search(r"project\(lumora VERSION ([0-9.]+)", (REPO / "CMakeLists.txt").read_text()).group(1)
        npm = json.loads((REPO / "package.json").read_text())["version"]
        self.assertEqual({"CMakeLists.txt": cmake, "package.json": npm},
                         {"CMakeLists.txt": lumora.__version__, "package.json": lumora.__version__})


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
                [sys.executable, "-c", "import importlib.metadata, importlib.resources as r, lumora; "
                 "print(lumora.__file__); print(importlib.metadata.version('lumora')); "
                 "print(lumora.Lumora.wait_idle.__doc__); print(r.files('lumora').joinpath('py.typed').is_file())"],
                cwd=folder, env={**os.environ, "PYTHONPATH": target}, capture_output=True, text=True, check=True)
        self.assertTrue(found.stdout.startswith(os.path.join(target, "lumora", "__init__.py")))
        self.assertEqual(found.stdout.splitlines()[1], lumora.__version__)  # pyproject.toml reads it
        self.assertIn("every command written before", found.stdout)
        self.assertTrue(found.stdout.endswith("True\n"), "the package says it has type hints (py.typed)")


if __name__ == "__main__":
    unittest.main()
