"""The scripts in examples/, run as a user would: against this checkout's client and build,
each window closed by its close button once the script has done its part."""

import re
import select
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from tests.e2e import readme_script
from tests.e2e.lumora_process import BINARY, PATIENCE, REPO, XServer
from tests.e2e.test_readme_script import PYTHON

EXAMPLES = REPO / "examples"


def said(script, timeout=PATIENCE):
    """The next line the script writes on its standard output; '' when it wrote none in time."""
    if not select.select([script.stdout], [], [], timeout)[0]:
        return ""
    return script.stdout.readline().decode()


@unittest.skipIf(PYTHON is None, "no python3 here has pandas, which the examples read their CSV with")
class ExamplesTest(unittest.TestCase):
    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.close)
        self.env = {**self.x.env, "PYTHONPATH": str(REPO / "python"), "LUMORA_EXECUTABLE": str(BINARY)}

    def expect_line(self, script, pattern, timeout=PATIENCE):
        """The script's next line matches `pattern`; else the failure quotes its standard error."""
        line = said(script, timeout)
        if not re.search(pattern, line):
            readme_script._stop(script)
            self.fail(f"{line!r} does not match {pattern!r}; the script's standard error ends with:\n"
                      + script.stderr.read().decode("utf-8", "replace")[-4000:])

    def run_example(self, name, *args):
        return readme_script.start(self, [PYTHON, str(EXAMPLES / name), *args], env=self.env)

    def close_and_expect_success(self, script):
        readme_script.lumora_window(self.x, script).close_by_button()
        status = script.wait(PATIENCE)
        self.assertEqual(status, 0, script.stderr.read().decode("utf-8", "replace")[-4000:])

    def test_the_charts_from_csv_and_the_replay_end_when_their_window_closes(self):
        cases = [  # script and arguments -> what it says once its chart is drawn
            (("csv_chart.py",), r"^1000 candles from "),
            (("backtest_replay.py", "--delay", "0"), r"^replayed 900 bars, P/L [+-]\d+\.\d\d; "),
        ]
        for command, expected in cases:
            with self.subTest(command[0]):
                script = self.run_example(*command)
                self.expect_line(script, expected)
                self.close_and_expect_success(script)

    def test_paper_trading_fills_the_buy_button_at_the_last_price(self):
        script = self.run_example("paper_trading.py")
        self.expect_line(script, r"^streaming")
        window = readme_script.lumora_window(self.x, script)
        window.id()
        window.click(*readme_script._buy_button(self.x, window))
        self.expect_line(script, r"^filled buy 1(\.0)? at \d+\.\d\d$")
        self.close_and_expect_success(script)

    def test_a_screenshot_is_saved_without_a_display(self):
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "chart.png"
            env = {key: value for key, value in self.env.items() if key != "DISPLAY"}
            result = subprocess.run([PYTHON, str(EXAMPLES / "screenshot.py"), str(out)], env=env,
                                    capture_output=True, timeout=2 * PATIENCE)
            self.assertEqual(result.returncode, 0, result.stderr.decode("utf-8", "replace")[-4000:])
            picture = out.read_bytes()
            self.assertEqual(picture[:8], b"\x89PNG\r\n\x1a\n")
            width, height = struct.unpack(">II", picture[16:24])
            self.assertGreater(width * height, 400 * 300)


if __name__ == "__main__":
    unittest.main()
