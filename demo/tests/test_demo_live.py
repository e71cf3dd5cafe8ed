"""The demo against the real binary on a private X server: its commands reach a page
that knows them (strict: a refusal raises at the next wait), and the indicator round
trips come back through the window."""
import os
import shutil
import sys
import time
import unittest

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, DEMO)

import controller  # noqa: E402
import lumora  # noqa: E402  (on the path through controller)

BINARY = os.path.join(os.path.dirname(DEMO), "build", "lumora")


@unittest.skipUnless(os.access(BINARY, os.X_OK) and shutil.which("Xvfb"), "needs build/lumora and Xvfb")
class DemoAgainstLumoraTest(unittest.TestCase):
    def setUp(self):
        display = lumora.VirtualDisplay(1600, 1000)
        self.addCleanup(display.close)
        self.app = lumora.Lumora(BINARY, display=display.name, strict=True)
        self.addCleanup(self.app.terminate)

    def feeds(self):
        return [controller.ChartFeed(self.app.chart(chart_id), symbol, price, 300, time.time(), k)
                for k, (chart_id, symbol, price) in enumerate(controller.MARKETS)]

    def test_indicator_round_trips_through_the_page(self):
        feeds = self.feeds()
        demo = controller.Demo(self.app, feeds)
        records = []
        handle = demo.handle
        demo.handle = lambda record: (records.append(record), handle(record))[1]
        demo.start()
        # The charts ask for older bars at once (their first bar is in view): answered first,
        # so that the removal below does not race a prepend to the indicator it removes.
        demo.run(rate=10, bar_seconds=1, duration=2)
        self.app.wait_idle(120)
        # What the legend's dialog and remove button do: the page stores and echoes them only
        # for indicators that the demo registered and showed.
        self.app.update_indicator("chart-1-sma", {"length": 7})
        self.app.chart(2).remove_indicator("chart-2-rsi")
        self.app.wait_idle(120)  # the answers are in: the demo's loop takes them first
        went_away = demo.run(rate=10, bar_seconds=1, duration=3)
        self.app.wait_idle(120)
        self.assertFalse(went_away, "Lumora stopped during the demo")
        got = [(r.action, r.data) for r in records]
        self.assertEqual([r for r in got if r[0] == "js_error"], [])
        self.assertIn(("update_indicator", {"ind_type": "SMA", "indicator": "chart-1-sma", "owner_id": "chart-1",
                                            "params": {"length": 7}}), got)
        self.assertIn(("remove_indicator", {"indicator": "chart-2-rsi"}), got)
        self.assertEqual(feeds[1].indicators["chart-1-sma"].params, {"length": 7})
        self.assertFalse(feeds[2].indicators["chart-2-rsi"].active)
        self.assertTrue(feeds[3].indicators["chart-3-rsi"].active)

    def test_paper_trading_reaches_the_page_without_a_refusal(self):
        feeds = self.feeds()
        demo = controller.Demo(self.app, feeds)
        demo.start()
        demo.start_trading()
        # Levels a tick's move crosses, so the position closes into the history during the run.
        price = feeds[0].market.price
        demo.handle(lumora.Record("trade", {"side": "sell", "qty": 2, "tp": price * 0.9995, "sl": price * 1.0005}, ""))
        self.assertEqual(len(demo.paper.positions), 1)
        self.assertFalse(demo.run(rate=10, bar_seconds=1, duration=3), "Lumora stopped during the demo")
        self.app.wait_idle(120)
        self.assertEqual(len(demo.paper.trades), 1)


if __name__ == "__main__":
    unittest.main()
