"""The README's Python script, run as a user would: candles from a CSV, the BUY button pressed."""

import contextlib
import datetime
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import PATIENCE, REPO, Window, XServer, wait_until

BUY_GREEN = png.hex_colour("#2ebd85")
START = datetime.datetime(2024, 1, 5, 9, 30)


def interpreter_with_pandas():
    for python in (sys.executable, "/usr/bin/python3"):
        if os.access(python, os.X_OK) and subprocess.run([python, "-c", "import pandas"],
                                                         capture_output=True).returncode == 0:
            return python
    return None


PYTHON = interpreter_with_pandas()


def readme_script():
    text = (REPO / "README.md").read_text()
    section = text[text.index("### From Python"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


@unittest.skipIf(PYTHON is None, "no python3 here has pandas, which the README's script reads its CSV with")
class ReadmeScriptTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)

    def test_the_script_loads_streams_and_answers_buy(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(Path(folder) / "candles.csv", "w") as csv:
                csv.write("time,open,high,low,close\n")
                for i in range(800):
                    price = 100 + (i % 40)
                    csv.write(f"{START + datetime.timedelta(minutes=i):%Y-%m-%d %H:%M:%S},"
                              f"{price},{price + 2},{price - 1},{price + 1}\n")
            # In a session of its own, so that its Lumora goes with it whatever the outcome.
            script = subprocess.Popen([PYTHON, "-c", readme_script()], cwd=folder, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, env={**self.x.env, "PYTHONPATH": str(REPO / "python")},
                                      start_new_session=True)
            self.addCleanup(self.end_session, script)
            children = []

            def lumora_started():
                children[:] = subprocess.run(["pgrep", "-P", str(script.pid)], capture_output=True,
                                             text=True).stdout.split()
                return bool(children)

            wait_until(lumora_started, "the script did not start Lumora")
            window = Window(self.x, int(children[0]))
            window.id()
            buy = self.find_buy_button(window)
            window.click(*buy)
            self.assertTrue(select.select([script.stdout], [], [], PATIENCE)[0], "the script did not answer BUY")
            self.assertEqual(script.stdout.readline(), b"buy order: 1\n")
            window.close_by_button()
            self.assertEqual(script.wait(PATIENCE), 0, script.stderr.read().decode())

    @staticmethod
    def end_session(process):
        with contextlib.suppress(ProcessLookupError):  # all gone already
            os.killpg(process.pid, signal.SIGKILL)
        process.communicate()

    def find_buy_button(self, window):
        """The centre of the BUY button, once the script has shown the execution panel."""
        found = []

        def shown():
            with tempfile.TemporaryDirectory() as folder:
                path = Path(folder) / "window.png"
                window.screenshot(path)
                self.x.run("convert", str(path), "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
                _, _, rows = png.decode(path.read_bytes())
            points = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                      if all(abs(a - b) <= 4 for a, b in zip(pixel, BUY_GREEN))]
            if len(points) > 200:
                found[:] = [sum(p[0] for p in points) // len(points), sum(p[1] for p in points) // len(points)]
            return bool(found)

        wait_until(shown, "the execution panel did not show", 60)
        return found


if __name__ == "__main__":
    unittest.main()
