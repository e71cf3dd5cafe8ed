"""Boxes, position tools and trend lines in the real window: where the X screen shows
them, and that they move with the candles when the user zooms and drags the chart."""

import unittest

import lumora
from tests.e2e.lumora_process import BINARY, Window, XServer, wait_until

x = None
T0 = 1704447000
BARS = 60
# Two tall cyan candles show where bars and prices lie on the screen.
MARKED = (15, 35)
MARK_HIGH, MARK_LOW = 130.0, 70.0
CYAN, GREY, YELLOW = (0, 255, 255), "#808080", (255, 255, 0)
TP_TAG, SL_TAG = (76, 175, 80), (244, 67, 54)
TOLERANCE = 2.5  # pixels: rounding of the toolkit's bars and of the page's layout


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def at(i):
    return T0 + 60 * i


def candles():
    bars = []
    for i in range(BARS):
        bar = {"time": at(i), "open": 99.5, "high": 101.0, "low": 99.0, "close": 100.5}
        if i in MARKED:
            bar.update(high=MARK_HIGH, low=MARK_LOW, color="#00ffff", borderColor="#00ffff", wickColor="#00ffff")
        bars.append(bar)
    return bars


def where(rows, wanted, left=0):
    """(x, y) of every pixel for which `wanted(pixel)` holds, from column `left` on."""
    return [(px, py) for py, row in enumerate(rows) for px, pixel in enumerate(row[left:], left) if wanted(pixel)]


class Scales:
    """Bar and price to window pixels, read off the two marked candles."""

    def __init__(self, rows):
        marks = where(rows, lambda pixel: pixel == CYAN)
        if not marks:
            raise AssertionError("no marked candle shows")
        middle = (min(px for px, _ in marks) + max(px for px, _ in marks)) / 2
        first = [(px, py) for px, py in marks if px < middle]
        second = [(px, py) for px, py in marks if px >= middle]
        if not first or not second:
            raise AssertionError("both marked candles must show")
        self.x_first = (min(px for px, _ in first) + max(px for px, _ in first)) / 2
        self.x_second = (min(px for px, _ in second) + max(px for px, _ in second)) / 2
        self.y_high = min(py for _, py in marks)
        self.y_low = max(py for _, py in marks)

    def bar_x(self, i):
        return self.x_first + (i - MARKED[0]) * (self.x_second - self.x_first) / (MARKED[1] - MARKED[0])

    def price_y(self, price):
        return self.y_high + (price - MARK_HIGH) * (self.y_low - self.y_high) / (MARK_LOW - MARK_HIGH)


def is_box(pixel):
    # The box's magenta at 0.8 opacity over the dark page, also over the cyan wicks.
    r, g, b = pixel
    return r > 150 and b > 150 and g < 90


class OverlaysFollowTheChartTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = lumora.Lumora(BINARY, env=x.env, strict=True)
        cls.addClassCleanup(cls.app.terminate)  # also when the set-up below fails
        chart = cls.app.chart(0)
        price = chart.candlestick("price", name="Price", up_color=GREY, border_up_color=GREY, wick_up_color=GREY,
                                  price_line_visible=False, last_value_visible=False)
        price.set(candles())
        chart.box("zone", start_time=at(15), end_time=at(35), top_price=120, bottom_price=110, color="#ff00ff")
        chart.position("plan", type="long", entry_price=90, tp_price=95, sl_price=85, start_time=at(45),
                       end_time=at(52))
        chart.line_tool("trend", type="trendline", start_time=at(2), start_price=90, end_time=at(10), end_price=110,
                        color="#ffff00", width=3)
        cls.app.wait_idle()
        cls.window = Window(x, cls.app.process.pid)

    def measure(self, rows):
        scales = Scales(rows)
        box = where(rows, is_box)
        # The card, left of the zones, has text in the tags' colours.
        zones_from = round(scales.bar_x(45)) - 3
        tp = where(rows, lambda pixel: pixel == TP_TAG, zones_from)
        sl = where(rows, lambda pixel: pixel == SL_TAG, zones_from)
        line = where(rows, lambda pixel: pixel == YELLOW)
        for name, found in (("box", box), ("TP tag", tp), ("SL tag", sl), ("trend line", line)):
            self.assertTrue(found, f"no {name} on the screen")
        return scales, {
            "box": (min(px for px, _ in box), max(px for px, _ in box) + 1,
                    min(py for _, py in box), max(py for _, py in box) + 1),
            "tp": (min(px for px, _ in tp), min(py for _, py in tp)),
            "sl": (min(px for px, _ in sl), min(py for _, py in sl)),
            "line": line,
        }

    def assert_in_place(self, scales, drawn):
        left, right, top, bottom = drawn["box"]
        expected = {
            "box left": (left, scales.bar_x(15)), "box right": (right, scales.bar_x(35)),
            "box top": (top, scales.price_y(120)), "box bottom": (bottom, scales.price_y(110)),
            # The tags sit inside the zones' 1-pixel border: the profit zone from the
            # take-profit down, the loss zone from the entry down.
            "TP tag left": (drawn["tp"][0], scales.bar_x(45) + 1), "TP tag top": (drawn["tp"][1], scales.price_y(95) + 1),
            "SL tag left": (drawn["sl"][0], scales.bar_x(45) + 1), "SL tag top": (drawn["sl"][1], scales.price_y(90) + 1),
            "line start": (min(px for px, _ in drawn["line"]), scales.bar_x(2)),
            "line end": (max(px for px, _ in drawn["line"]), scales.bar_x(10)),
        }
        # Along the line, the middle of its stroke runs from the first point to the second.
        (x1, y1), (x2, y2) = (scales.bar_x(2), scales.price_y(90)), (scales.bar_x(10), scales.price_y(110))
        for fraction in (0.25, 0.5, 0.75):
            column = round(x1 + (x2 - x1) * fraction)
            stroke = [py for px, py in drawn["line"] if px == column]
            expected[f"line at {fraction:.0%}"] = (sum(stroke) / len(stroke), y1 + (y2 - y1) * (column - x1) / (x2 - x1))
        for name, (actual, wanted) in expected.items():
            self.assertAlmostEqual(actual, wanted, delta=TOLERANCE, msg=name)

    def drawings_in_place(self, before=None):
        """(scales, drawn) of the window once it shows the drawings where its candles put
        them (and differs from the rows `before`, when given): the page places them in the
        frames after the candles have moved."""
        found = {}

        def in_place():
            rows = self.window.pixels()[2]
            if rows == before:
                return False
            try:
                scales, drawn = self.measure(rows)
                self.assert_in_place(scales, drawn)
            except AssertionError as error:
                found["error"] = error
                return False
            found.update(rows=rows, scales=scales, drawn=drawn)
            return True

        wait_until(in_place, lambda: f"the drawings never showed in place: {found.get('error')}")
        return found["rows"], found["scales"], found["drawn"]

    def test_drawings_sit_on_their_bars_and_follow_zoom_and_drag(self):
        window = self.window.id()
        x.run("xdotool", "mousemove", "--window", window, "400", "12")  # off the chart: no crosshair
        rows, scales, drawn = self.drawings_in_place()

        # Zoom out with the wheel over the chart, then drag the chart to the left; the
        # pointer then leaves the chart so that no crosshair covers anything.
        x.run("xdotool", "mousemove", "--window", window, "700", "450", "click", "5", "click", "5")
        x.run("xdotool", "mousedown", "1",
              *[step for dx in (25, 50, 75, 100) for step in ("mousemove", "--window", window, str(700 - dx), "450")],
              "mouseup", "1", "mousemove", "--window", window, "400", "12")
        _, moved_scales, moved = self.drawings_in_place(before=rows)
        self.assertGreater(abs(moved_scales.x_first - scales.x_first), 10, "the candles moved")
        self.assertNotAlmostEqual(moved_scales.x_second - moved_scales.x_first, scales.x_second - scales.x_first,
                                  delta=5, msg="the zoom changed the bar spacing")
        # The box moved by as much as the candle at its start.
        self.assertAlmostEqual(moved["box"][0] - drawn["box"][0], moved_scales.x_first - scales.x_first,
                               delta=TOLERANCE)


if __name__ == "__main__":
    unittest.main()
