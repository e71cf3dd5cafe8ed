"""A page whose web process ends comes back by itself, with the controller's charts and
every command sent meanwhile; one that keeps ending ends Lumora with status 1."""

import os
import signal
import unittest

import lumora
from tests.e2e import png
from tests.e2e.lumora_process import Window, XServer, start, wait_until, web_process

T0 = 1704447000
BARS = 120
STREAMED = 1500

def bar(n, close=None):
    close = 100 + (n % 17) - (n % 5) * 0.7 if close is None else close
    return {"time": T0 + 60 * n, "open": close - 0.5, "high": close + 1, "low": close - 1.5, "close": close}


def build_charts(app):
    """Candles with volume, an indicator pane, markers, a box and a position tool."""
    chart = app.chart(0)
    btc = chart.candlestick("btc", name="BTC/USD", up_color="#26a69a", down_color="#ef5350")
    bars = [bar(n) for n in range(BARS)]
    btc.set(bars)
    btc.set_volume([{"volume": 1000 + 37 * (n % 11), **b} for n, b in enumerate(bars)])
    rsi = chart.line("rsi", name="RSI 14", indicator="rsi-1", human_name="RSI 14", color="#ffaa00",
                     price_scale_id="pane_rsi")
    rsi.set([(b["time"], 30 + (n * 7) % 40) for n, b in enumerate(bars)])
    btc.add_marker(bars[30]["time"], position="belowBar", shape="arrowUp", color="#00ff00", id="buy")
    btc.add_marker(bars[80]["time"], position="aboveBar", shape="arrowDown", color="#ff00ff", id="sell")
    chart.box("session", start_time=bars[40]["time"], end_time=bars[70]["time"], top_price=110, bottom_price=95,
              color="rgba(33, 150, 243, 0.2)", border_color="#2196f3")
    chart.position("plan", type="long", entry_price=101, tp_price=112, sl_price=94,
                   start_time=bars[90]["time"], end_time=bars[110]["time"])
    app.wait_idle()
    return btc


def count(lines, level, fragment):
    return sum(1 for record in lines.records()
               if record.get("action") == "log" and record["level"] == level and fragment in record["message"])


class RecoveryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XServer()
        cls.addClassCleanup(cls.x.close)

    def start(self):
        app, lines = start(self.x)
        self.addCleanup(app.terminate)
        return app, lines

    def kill_page(self, app):
        pid = web_process(app.process.pid)
        self.assertIsNotNone(pid, "no web process")
        os.kill(pid, signal.SIGKILL)

    def wait_restored(self, lines, times):
        wait_until(lambda: count(lines, "INFO", "the page is restored") >= times, "the page was not restored",
                   timeout=90)

    def test_the_charts_come_back_as_they_were(self):
        app, lines = self.start()
        build_charts(app)
        # A command the page refuses: replayed, it is refused again, and the controller
        # does not hear of it twice.
        app.send({"action": "fit_content", "chartId": "chart-9"})
        with self.assertRaises(lumora.CommandError):
            app.wait_idle()
        window = Window(self.x, app.process.pid)
        before_shot = png.decode(app.chart(0).screenshot())
        before_window = window.settled_pixels()

        self.kill_page(app)
        self.wait_restored(lines, 1)
        errors = [r["message"] for r in lines.records() if r.get("level") == "ERROR"]
        self.assertEqual(errors, ["the page's web process crashed; loading the page again"])
        self.assertEqual(png.decode(app.chart(0).screenshot()), before_shot)
        # The window too, with what the toolkit does not draw (the box, the position tool,
        # the legend). One run under heavy load saw a shade of the dark background one
        # step apart after the reload (16,16,27 against 17,17,27): a step or two is allowed.
        self.assertEqual(png.differing_pixels(window.settled_pixels(), before_window, tolerance=2), 0)
        self.assertEqual(count(lines, "WARN", "fit_content on chart-9"), 1)

    def test_commands_written_while_the_page_is_down_are_all_applied_in_order(self):
        def stream(app, kill_at=None):
            btc = build_charts(app)
            for n in range(STREAMED):
                if n == kill_at:
                    self.kill_page(app)
                # Three revisions of each new bar.
                btc.update(bar(BARS + n // 3, close=100 + n % 13))
            app.chart(0).fit_content()
            app.wait_idle(120)
            return png.decode(app.chart(0).screenshot())

        reference, _ = self.start()
        expected = stream(reference)
        reference.terminate()
        app, lines = self.start()
        self.assertEqual(stream(app, kill_at=STREAMED // 3), expected)
        self.assertEqual(count(lines, "INFO", "the page is restored"), 1)

    def test_a_page_that_ends_three_times_within_a_minute_ends_lumora_with_status_1(self):
        app, lines = self.start()
        build_charts(app)
        for restored in (1, 2):
            self.kill_page(app)
            self.wait_restored(lines, restored)
        self.kill_page(app)
        self.assertEqual(app.process.wait(timeout=30), 1)
        self.assertEqual(count(lines, "ERROR", "crashed, 3 times within a minute: giving up"), 1)


if __name__ == "__main__":
    unittest.main()
