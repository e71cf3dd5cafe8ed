"""The page through the real binary: commands in, records and pixels out."""

import base64
import json
import time
import unittest

from tests.e2e import png
from tests.e2e.lumora_process import Lumora, XServer, probe, probe_numbers, register_probe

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


def candle_series(chart_id, series_id, up=UP, down=DOWN):
    colours = {"upColor": up, "downColor": down, "borderUpColor": up, "borderDownColor": down,
               "wickUpColor": up, "wickDownColor": down}
    return {"action": "create_candlestick_series", "chartId": chart_id, "id": series_id, "name": series_id,
            "options": colours}


class PageTest(unittest.TestCase):
    def setUp(self):
        self.lumora = Lumora(x)
        self.addCleanup(self.lumora.kill)
        self.lumora.wait_ready()
        self.probes = 0
        self.lumora.send(register_probe())

    def settle(self):
        """Waits until every command sent so far has run (the queue keeps order)."""
        self.probes += 1
        n = self.probes
        self.lumora.send(probe(n))
        self.lumora.wait_for(lambda line: f'"n":{n}}}'.encode() in line)

    def window_pixels(self):
        time.sleep(0.6)  # the charts paint in the next frames
        return x.pixels(self.lumora.window_id())

    def test_layout_and_notification_reach_the_window(self):
        colours = ["#ff2020", "#20ff20", "#4040ff", "#ffff20"]
        self.lumora.send({"action": "set_layout", "layout": "2x2"})
        for n, colour in enumerate(colours):
            self.lumora.send(candle_series(f"chart-{n}", f"s{n}", up=colour),
                             {"action": "set_series_data", "chartId": f"chart-{n}", "id": f"s{n}",
                              "data": candles(20, rising_first=True)[:10]})
        self.lumora.send({"action": "show_notification",
                          "data": {"message": "E2E notice", "type": "error", "duration": 10000}})
        self.settle()
        width, height, rows = self.window_pixels()
        quadrants = [(0, 0), (1, 0), (0, 1), (1, 1)]  # chart-0 top left ... chart-3 bottom right
        for colour, (qx, qy) in zip(colours, quadrants):
            part = [row[qx * width // 2:(qx + 1) * width // 2] for row in rows[qy * height // 2:(qy + 1) * height // 2]]
            self.assertTrue(png.columns_with(part, png.hex_colour(colour), tolerance=40),
                            f"{colour} candles missing from quadrant {(qx, qy)}")
        bottom_left = [row[:width // 3] for row in rows[height * 2 // 3:]]
        self.assertTrue(png.columns_with(bottom_left, png.hex_colour("#f6465d"), tolerance=30),
                        "the error notification should show at the bottom left")

    def test_a_line_that_is_not_json_comes_back_as_js_error(self):
        self.lumora.send("this is not json")
        # A raw U+0000 makes any line invalid JSON, even after a complete object.
        self.lumora.send_raw(b'{"action":"update_indicator","indicator":"probe","params":{"n":98}}\x00\n')
        self.settle()
        self.assertNotIn(98, probe_numbers(self.lumora))
        errors = self.lumora.actions("js_error")
        self.assertEqual(len(errors), 2)
        self.assertEqual(sorted(errors[0]), ["col", "line", "message", "stack", "url"])
        self.assertIn("JSON", errors[0]["message"])
        raw = next(line for line in self.lumora.text_lines() if '"js_error"' in line)
        self.assertEqual(raw, json.dumps(json.loads(raw), sort_keys=True, separators=(",", ":"), ensure_ascii=False))

    def test_screenshot_has_up_candles_left_and_down_candles_right(self):
        self.lumora.send(candle_series("chart-0", "btc"),
                         {"action": "set_series_data", "chartId": "chart-0", "id": "btc",
                          "data": candles(40, rising_first=True)},
                         {"action": "take_screenshot", "chartId": "chart-0", "filename": "shot.png"})
        self.settle()
        shot = self.lumora.actions("screenshot")
        self.assertEqual(len(shot), 1)
        self.assertEqual((shot[0]["chartId"], shot[0]["filename"]), ("chart-0", "shot.png"))
        prefix = "data:image/png;base64,"
        self.assertTrue(shot[0]["base64"].startswith(prefix))
        width, _, rows = png.decode(base64.b64decode(shot[0]["base64"][len(prefix):]))
        # Candle bodies are many pixels tall; the last-price line and its label are not.
        up = png.columns_with(rows, png.hex_colour(UP), min_pixels=8)
        down = png.columns_with(rows, png.hex_colour(DOWN), min_pixels=8)
        self.assertTrue(up and down, "both candle colours must be drawn")
        self.assertLess(max(up), min(down), "rising bars come first, falling bars after them")

    def test_indicator_echo_is_one_sorted_record(self):
        self.lumora.send(
            {"action": "register_indicator_metadata", "indicator": "rsi",
             "data": {"params": {"length": 14}, "schema": {}, "owner_id": {"y": 1, "b": 2}, "ind_type": "RSI"}},
            {"action": "update_indicator", "indicator": "rsi", "params": {"z": 3, "a": {"d": 2, "c": 1}}})
        self.settle()
        lines = [line for line in self.lumora.text_lines() if '"indicator":"rsi"' in line]
        self.assertEqual(lines, ['{"action":"update_indicator","data":{"ind_type":"RSI","indicator":"rsi",'
                                 '"owner_id":{"b":2,"y":1},"params":{"a":{"c":1,"d":2},"z":3}}}'])

    def test_removing_a_shown_indicator_is_reported_once(self):
        self.lumora.send({"action": "create_line_series", "chartId": "chart-0", "id": "rsi-line", "name": "RSI",
                          "indicator": "rsi", "options": {"color": "#7e57c2", "priceScaleId": "pane_rsi"}},
                         {"action": "remove_indicator", "chartId": "chart-0", "indicator": "rsi"},
                         {"action": "remove_indicator", "chartId": "chart-0", "indicator": "rsi"},
                         {"action": "remove_indicator", "chartId": "chart-0", "indicator": "never-shown"})
        self.settle()
        self.assertEqual(self.lumora.actions("remove_indicator"), [{"indicator": "rsi"}])
        self.assertEqual(probe_numbers(self.lumora)[-1], self.probes)


if __name__ == "__main__":
    unittest.main()
