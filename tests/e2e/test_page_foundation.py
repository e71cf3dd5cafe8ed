"""The page foundation through the real binary: commands from stdin reach the page
(layout and notification, checked on the window's pixels), and a line that is not JSON
comes back as a js_error record."""

import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from tests.e2e.lumora_process import Lumora, XServer

x = None


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def pixel(path, px, py):
    """(r, g, b) of one pixel of a PNG file."""
    text = subprocess.run(["convert", str(path), "-format", f"%[pixel:p{{{px},{py}}}]", "info:"],
                          capture_output=True, text=True, check=True, timeout=30).stdout
    return tuple(int(float(v)) for v in re.findall(r"[\d.]+", text)[:3])


def brightest(path, xs, py):
    return max(sum(pixel(path, px, py)) for px in xs)


class PageFoundationTest(unittest.TestCase):
    def setUp(self):
        self.lumora = Lumora(x)
        self.addCleanup(self.lumora.kill)
        self.lumora.wait_ready()
        self.shots = Path(tempfile.mkdtemp(prefix="lumora-page-"))
        self.addCleanup(shutil.rmtree, self.shots, True)

    def shot(self, name):
        path = self.shots / name
        time.sleep(1.0)  # the loading overlay fades and the page repaints
        self.lumora.screenshot(path)
        return path

    def test_layout_and_notification_from_stdin_reach_the_window(self):
        single = self.shot("single.png")
        self.lumora.send({"action": "set_layout", "layout": "2x2"},
                         {"action": "show_notification",
                          "data": {"message": "from the controller", "type": "success", "duration": 20000}})
        grid = self.shot("2x2.png")
        _, _, width, height = self.lumora.geometry()

        # Between the columns of the 2x2 grid run the cells' light borders; the single chart has none there.
        middle = range(width // 2 - 6, width // 2 + 7)
        row = height // 3
        self.assertLess(brightest(single, middle, row), brightest(single, [width // 4], row) + 30)
        self.assertGreater(brightest(grid, middle, row), brightest(grid, [width // 4], row) + 30)

        # The success notification's green edge at the bottom left (20 px in, 3 px wide).
        r, g, b = pixel(grid, 21, height - 40)
        self.assertGreater(g, r + 60, (r, g, b))
        self.assertGreater(g, b + 20, (r, g, b))

    def test_a_line_that_is_not_json_comes_back_as_js_error(self):
        self.lumora.send_raw(b'{"action": oops\n')
        self.lumora.wait_for(lambda line: b'"js_error"' in line)
        [error] = self.lumora.actions("js_error")
        self.assertEqual(sorted(error), ["col", "line", "message", "stack", "url"])
        self.assertIn("JSON", error["message"])
        self.assertIsNone(self.lumora.process.poll())


if __name__ == "__main__":
    unittest.main()
