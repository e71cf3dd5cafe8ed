"""Everything that formats numbers and dates, under LANG=C.UTF-8: there the engine reports
the locale "C", which its own date formatting refuses, so any formatter left to the
engine's locale would throw."""

import unittest

import lumora
from tests.e2e.lumora_process import BINARY, Lines, Window, XServer, records_so_far

x = None
T0 = 1704447000  # 5 Jan 2024 09:30 UTC
BARS = 60


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def candles():
    bars, price = [], 100.0
    for i in range(BARS):
        close = price + (1.5 if i % 3 else -1.0)
        bars.append({"time": T0 + 60 * i, "open": price, "high": max(price, close) + 0.5,
                     "low": min(price, close) - 0.5, "close": close, "volume": 1000 + 10 * i})
        price = close
    return bars


class LocaleCTest(unittest.TestCase):
    def setUp(self):
        env = {**x.env, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        self.app = lumora.Lumora(BINARY, env=env, capture_stderr=True, trace=Lines(), strict=True)
        self.addCleanup(self.app.terminate)
        self.stream = self.app.records()
        self.addCleanup(self.stream.close)

    def problems(self):
        """Every js_error record, and every log record of level WARN or ERROR."""
        return [record.line for record in records_so_far(self.stream)
                if record.action == "js_error" or (record.action == "log" and record.data.get("level") in ("WARN", "ERROR"))]

    def test_every_formatter_runs_under_the_c_locale(self):
        chart = self.app.chart(0)
        bars = candles()
        price = chart.candlestick("main", name="MAIN")
        price.set(bars)
        price.set_volume(bars)
        sma = chart.line("sma", name="SMA 5", indicator="sma", human_name="SMA", price_format={"type": "price", "precision": 3, "minMove": 0.001})
        sma.set([{"time": bar["time"], "value": bar["close"] - 0.25} for bar in bars])
        self.app.register_indicator("sma", params={"length": 5}, schema={"length": {"type": "int", "default": 5}},
                                    owner_id="e2e", ind_type="sma")
        self.app.set_tooltip(True)
        mid, last = bars[BARS // 2], bars[-1]
        chart.position("p1", type="long", entry_price=mid["close"], tp_price=mid["close"] + 5,
                       sl_price=mid["close"] - 3, start_time=mid["time"], quantity=2)
        chart.line_tool("fib", type="fib", start_time=bars[5]["time"], start_price=bars[5]["low"],
                        end_time=last["time"], end_price=last["high"])
        self.app.set_trading_visibility(True)
        self.app.update_positions([{"side": "long", "qty": 2, "entry": 101.25, "price": 103.5, "tp": 110.0,
                                    "sl": 98.0, "pnl": 4.5}])
        self.app.update_history([{"side": "short", "qty": 1, "entry": 104.0, "exit": 102.75, "pnl": 1.25}])
        self.app.update_trend({"M15": "up", "H1": "down"})
        self.app.set_trend_info_visibility(True)
        self.app.wait_idle()

        # The pointer across the chart: crosshair labels, the legend's values, the tooltip.
        window = Window(x, self.app.process.pid)
        left, top, width, height = window.geometry()
        before = window.settled_pixels()
        for step in range(1, 8):
            x.run("xdotool", "mousemove", "--sync", str(left + width * step // 8), str(top + height // 2))
        self.assertNotEqual(window.settled_pixels(before), before, "the crosshair should show")
        self.app.wait_idle()
        self.assertEqual(self.problems(), [])


if __name__ == "__main__":
    unittest.main()
