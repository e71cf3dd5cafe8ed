"""The demo against the real binary on a private X server: its commands reach a page
that knows them, and the indicator round trips come back through the window."""
import os
import shutil
import subprocess
import sys
import time
import unittest

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)

import controller  # noqa: E402


def start_xvfb():
    """A private X server; -displayfd lets it pick a free display number itself."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp"], pass_fds=(write_fd,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


@unittest.skipUnless(os.access(controller.DEFAULT_BINARY, os.X_OK) and shutil.which("Xvfb"),
                     "needs build/lumora and Xvfb")
class DemoAgainstLumoraTest(unittest.TestCase):
    def setUp(self):
        self.xvfb, display = start_xvfb()
        self.addCleanup(self.stop_xvfb)
        self.old_display = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = display
        self.link = controller.Link([controller.DEFAULT_BINARY])
        self.addCleanup(self.link.close)

    def stop_xvfb(self):
        if self.old_display is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.old_display
        self.xvfb.terminate()
        self.xvfb.wait()

    def test_indicator_round_trips_through_the_page(self):
        self.assertTrue(self.link.wait_ready(30), "no ready line")
        feeds = [controller.ChartFeed(chart_id, symbol, price, 300, time.time(), k)
                 for k, (chart_id, symbol, price) in enumerate(controller.MARKETS)]
        demo = controller.Demo(self.link, feeds)
        records = []
        handle = demo.handle
        demo.handle = lambda record: (records.append(record), handle(record))[1]
        self.assertTrue(self.link.send(demo.start_commands()))
        # What the legend's dialog and remove button do, sent as commands: the page stores
        # and echoes them only for indicators that the demo registered and showed.
        self.assertTrue(self.link.send([
            {"action": "update_indicator", "chartId": "chart-1", "indicator": "chart-1-sma", "params": {"length": 7}},
            {"action": "remove_indicator", "chartId": "chart-2", "indicator": "chart-2-rsi"},
        ]))
        expected = [{"action": "update_indicator", "data": {"ind_type": "SMA", "indicator": "chart-1-sma",
                                                            "owner_id": "chart-1", "params": {"length": 7}}},
                    {"action": "remove_indicator", "data": {"indicator": "chart-2-rsi"}}]
        # Stream until both answers have come: a loaded machine takes longer to set up.
        deadline = time.monotonic() + 60
        went_away = False
        while not went_away and time.monotonic() < deadline and not all(r in records for r in expected):
            went_away = demo.run(rate=10, bar_seconds=1, duration=1)

        self.assertFalse(went_away, "Lumora stopped during the demo")
        self.assertEqual([r for r in records if r.get("action") == "js_error"], [])
        for record in expected:
            self.assertIn(record, records)
        self.assertEqual(feeds[1].indicators["chart-1-sma"].params, {"length": 7})
        self.assertFalse(feeds[2].indicators["chart-2-rsi"].active)
        self.assertTrue(feeds[3].indicators["chart-3-rsi"].active)


if __name__ == "__main__":
    unittest.main()
