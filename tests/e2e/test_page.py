"""The page through the real binary: commands in, records and pixels out."""

import json
import unittest

import lumora

from tests.e2e import png
from tests.e2e.lumora_process import PATIENCE, Window, XServer, records_so_far, start, wait_until

x = None
UP, DOWN = "#26a69a", "#ef5350"
T0 = 1704447000  # 5 Jan 2024 09:30 UTC


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def candles(count, rising_first):
    """`count` bars: the first half rising, the second falling (or the other way round)."""
    bars, price = [], 100.0
    for i in range(count):
        rising = (i < count // 2) == rising_first
        close = price + 2 if rising else price - 2
        bars.append({"time": T0 + 60 * i, "open": price, "high": max(price, close) + 1,
                     "low": min(price, close) - 1, "close": close})
        price = close
    return bars


def candle_series(chart, series_id, up=UP, down=DOWN):
    return chart.candlestick(series_id, name=series_id, up_color=up, down_color=down, border_up_color=up,
                             border_down_color=down, wick_up_color=up, wick_down_color=down)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.app, self.lines = start(x)
        self.addCleanup(self.app.terminate)
        self.stream = self.app.records()
        self.addCleanup(self.stream.close)

    def records_so_far(self, action):
        """Every `action` record (every record, for None) that has come; wait_idle first."""
        return records_so_far(self.stream, action)

    def test_layout_and_notification_reach_the_window(self):
        colours = ["#ff2020", "#20ff20", "#4040ff", "#ffff20"]
        self.app.layout("2x2")
        for n, colour in enumerate(colours):
            candle_series(self.app.chart(n), f"s{n}", up=colour).set(candles(20, rising_first=True)[:10])
        # Long enough to outlast any wait for the window's pixels on a loaded machine.
        self.app.notify("E2E notice", "error", duration=600_000)
        self.app.wait_idle()

        def missing(rows):
            """What the window does not show yet: candles of a colour in their quadrant
            (chart-0 top left ... chart-3 bottom right), the notification at the bottom left."""
            width, height = len(rows[0]), len(rows)
            absent = []
            for colour, (qx, qy) in zip(colours, [(0, 0), (1, 0), (0, 1), (1, 1)]):
                part = [row[qx * width // 2:(qx + 1) * width // 2] for row in rows[qy * height // 2:(qy + 1) * height // 2]]
                if not png.columns_with(part, png.hex_colour(colour), tolerance=40):
                    absent.append(f"{colour} candles in quadrant {(qx, qy)}")
            bottom_left = [row[:width // 3] for row in rows[height * 2 // 3:]]
            if not png.columns_with(bottom_left, png.hex_colour("#f6465d"), tolerance=30):
                absent.append("the error notification at the bottom left")
            return absent

        window = Window(x, self.app.process.pid)
        seen = []

        def painted():
            seen[:] = missing(window.pixels()[2])
            return not seen

        wait_until(painted, lambda: f"the window never showed {seen}")

    def test_a_line_that_is_not_json_comes_back_as_js_error(self):
        self.app.send_raw("this is not json\n")
        # A raw U+0000 makes any line invalid JSON, even after a complete object.
        self.app.send_raw(b'{"action":"echo","token":98}\x00\n')
        # So does one in a line long enough to reach the page in parts.
        self.app.send_raw(b'{"action":"echo","token":99}\x00' + b' ' * (5 << 20) + b'\n')
        self.app.wait_idle()
        records = self.records_so_far(None)
        self.assertEqual([r.action for r in records], ["js_error", "js_error", "js_error"])
        self.assertEqual(sorted(records[0].data), ["col", "line", "message", "stack", "url"])
        self.assertIn("JSON", records[0].data["message"])
        raw = records[0].line
        self.assertEqual(raw, json.dumps(json.loads(raw), sort_keys=True, separators=(",", ":"), ensure_ascii=False))

    def test_screenshot_has_up_candles_left_and_down_candles_right(self):
        candle_series(self.app.chart(0), "btc").set(candles(40, rising_first=True))
        width, _, rows = png.decode(self.app.chart(0).screenshot())
        # Candle bodies are many pixels tall; the last-price line and its label are not.
        up = png.columns_with(rows, png.hex_colour(UP), min_pixels=8)
        down = png.columns_with(rows, png.hex_colour(DOWN), min_pixels=8)
        self.assertTrue(up and down, "both candle colours must be drawn")
        self.assertLess(max(up), min(down), "rising bars come first, falling bars after them")

    def test_screenshot_record_names_its_chart_and_file(self):
        self.app.send({"action": "take_screenshot", "chartId": "chart-2", "filename": "shot.png"})
        self.app.wait_idle()
        shot = self.stream.get(timeout=PATIENCE)
        self.assertEqual((shot.action, shot.data["chartId"], shot.data["filename"]), ("screenshot", "chart-2", "shot.png"))
        self.assertTrue(shot.data["base64"].startswith("data:image/png;base64,"))

    def test_indicator_echo_is_one_sorted_record(self):
        self.app.register_indicator("rsi", params={"length": 14}, owner_id={"y": 1, "b": 2}, ind_type="RSI")
        self.app.update_indicator("rsi", {"z": 3, "a": {"d": 2, "c": 1}})
        self.app.wait_idle()
        self.assertEqual([r.line for r in self.records_so_far("update_indicator")],
                         ['{"action":"update_indicator","data":{"ind_type":"RSI","indicator":"rsi",'
                          '"owner_id":{"b":2,"y":1},"params":{"a":{"c":1,"d":2},"z":3}}}'])

    def test_removing_a_shown_indicator_is_reported_once(self):
        chart = self.app.chart(0)
        chart.line("rsi-line", name="RSI", indicator="rsi", color="#7e57c2", price_scale_id="pane_rsi")
        chart.remove_indicator("rsi")
        chart.remove_indicator("rsi")
        chart.remove_indicator("never-shown")
        # Removing what is not there does nothing and says so, which strict mode raises.
        with self.assertRaises(lumora.CommandError) as refused:
            self.app.wait_idle()
        self.assertIn('unknown indicator "never-shown"', str(refused.exception))
        self.assertEqual([r.data for r in self.records_so_far("remove_indicator")], [{"indicator": "rsi"}])


if __name__ == "__main__":
    unittest.main()
