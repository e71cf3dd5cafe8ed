"""The README's Python script, run as a user would, against this checkout's client and build."""

import os
import subprocess
import sys
import tempfile
import unittest

from tests.e2e import readme_script
from tests.e2e.lumora_process import REPO, XServer


def interpreter_with_pandas():
    for python in (sys.executable, "/usr/bin/python3"):
        if os.access(python, os.X_OK) and subprocess.run([python, "-c", "import pandas"],
                                                         capture_output=True).returncode == 0:
            return python
    return None


PYTHON = interpreter_with_pandas()


@unittest.skipIf(PYTHON is None, "no python3 here has pandas, which the README's script reads its CSV with")
class ReadmeScriptTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)

    def test_the_script_loads_streams_and_answers_buy(self):
        with tempfile.TemporaryDirectory() as folder:
            readme_script.write_candles(folder)
            script = readme_script.start(self, [PYTHON, "-c", readme_script.readme_script()], cwd=folder,
                                         env={**self.x.env, "PYTHONPATH": str(REPO / "python")})
            readme_script.drive(self, self.x, script)


if __name__ == "__main__":
    unittest.main()
