"""The README's Python script, run as a user would: candles from a CSV, the BUY button
pressed, the window closed. Shared by the test against this checkout and the test
against the installed package."""

import contextlib
import datetime
import os
import re
import select
import signal
import subprocess
import tempfile
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import PATIENCE, REPO, Window, wait_until

BUY_GREEN = png.hex_colour("#2ebd85")
START = datetime.datetime(2024, 1, 5, 9, 30)


def readme_script():
    text = (REPO / "README.md").read_text()
    section = text[text.index("### From Python"):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def write_candles(folder):
    """The candles.csv the script reads: 800 one-minute bars, more than the 500 it streams."""
    with open(Path(folder) / "candles.csv", "w") as csv:
        csv.write("time,open,high,low,close\n")
        for i in range(800):
            price = 100 + (i % 40)
            csv.write(f"{START + datetime.timedelta(minutes=i):%Y-%m-%d %H:%M:%S},"
                      f"{price},{price + 2},{price - 1},{price + 1}\n")


def start(test, command, **popen_args):
    """The script's process, its output piped; stopped and its pipes closed when `test` ends."""
    script = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True,
                              **popen_args)
    test.addCleanup(lambda: (_stop(script), script.communicate()))
    return script


def drive(test, x, script):
    """Presses BUY in the window of the Lumora that `script` (from start()) started on
    `x`, expects the script's answer, closes the window and expects the script to end
    with status 0. A failure quotes what the script wrote on its standard error."""
    try:
        _buy_and_close(test, x, script)
    except (AssertionError, subprocess.TimeoutExpired) as failure:
        _stop(script)
        said = script.stderr.read().decode("utf-8", "replace")[-4000:]
        raise AssertionError(f"{failure}\nthe script's standard error ends with:\n{said}") from None


def _stop(script):
    # The script's session holds the Lumora it started, which writes to the same
    # standard error and would keep the pipe open.
    with contextlib.suppress(ProcessLookupError):
        os.killpg(script.pid, signal.SIGKILL)
    script.wait()


def _buy_and_close(test, x, script):
    children = []

    def lumora_started():
        children[:] = subprocess.run(["pgrep", "-P", str(script.pid)], capture_output=True,
                                     text=True).stdout.split()
        return bool(children)

    wait_until(lumora_started, "the script did not start Lumora")
    window = Window(x, int(children[0]))
    window.id()
    window.click(*_buy_button(x, window))
    test.assertTrue(select.select([script.stdout], [], [], PATIENCE)[0], "the script did not answer BUY")
    test.assertEqual(script.stdout.readline(), b"buy order: 1\n")
    window.close_by_button()
    test.assertEqual(script.wait(PATIENCE), 0)


def _buy_button(x, window):
    """The centre of the BUY button, once the script has shown the execution panel."""
    found = []

    def shown():
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "window.png"
            window.screenshot(path)
            x.run("convert", str(path), "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            _, _, rows = png.decode(path.read_bytes())
        points = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                  if all(abs(a - b) <= 4 for a, b in zip(pixel, BUY_GREEN))]
        if len(points) > 200:
            found[:] = [sum(p[0] for p in points) // len(points), sum(p[1] for p in points) // len(points)]
        return bool(found)

    wait_until(shown, "the execution panel did not show")
    return found
