"""Markers, a price line and a segmented line in the chart's own screenshot, driven
through the client library as a controller drives Lumora."""

import unittest

import lumora
from tests.e2e import png
from tests.e2e.lumora_process import XServer, start

T0 = 1704447000
BARS = 40
PRICE, STOP, LINE_PRICE = 100.0, 96.0, 98.0
GREY, BUY, SELL, EARLY, LATE, LINE = "#808080", "#ff00ff", "#00ffff", "#ffff00", "#ff8000", "#00ff00"


def centre(points):
    return sum(points) / len(points)


class AnnotationsInScreenshotTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Cleanups, not tearDownClass: they also run when the start fails half-way.
        cls.x = XServer()
        cls.addClassCleanup(cls.x.close)
        cls.app, cls.lines = start(cls.x)
        cls.addClassCleanup(cls.app.terminate)

    def test_a_marker_that_cannot_be_drawn_is_refused_naming_its_field(self):
        self.app.chart(1).series("any").add_marker("yesterday", position="aboveBar", shape="circle", color="#fff")
        with self.assertRaises(lumora.CommandError) as caught:
            self.app.wait_idle()
        message = 'add_marker on chart-1: data.time must be a number, got "yesterday"'
        self.assertEqual((caught.exception.action, caught.exception.reason),
                         ("add_marker", 'data.time must be a number, got "yesterday"'))
        [record] = [r for r in self.lines.records() if r.get("message") == message]
        self.assertEqual((record["level"], record["target"], record["line"]), ("WARN", "lumora_page", caught.exception.line))

    def test_markers_price_line_and_segmented_line_where_they_belong(self):
        chart = self.app.chart(0)
        times = [T0 + 60 * i for i in range(BARS)]
        price = chart.line("price", name="Price", color=GREY, price_line_visible=False, last_value_visible=False)
        price.set([(t, PRICE) for t in times])
        price.add_marker(times[10], position="belowBar", shape="arrowUp", color=BUY, id="buy")
        price.add_marker(times[30], position="aboveBar", shape="arrowDown", color=SELL, id="sell")
        price.price_line("entry", LINE_PRICE, color=LINE, line_width=3, line_style=0, axis_label_visible=False)
        stop = chart.line("stop", name="Stop", color=GREY)
        stop.set([(t, STOP) for t in times])
        # Each segment takes its later point's colour: bars 1 to 20 end early segments.
        stop.segmented_line([{"time": t, "value": STOP, "color": EARLY if i <= 20 else LATE}
                             for i, t in enumerate(times)], width=3)
        _, _, rows = png.decode(chart.screenshot())

        # Lines and arrows are opaque, so their inner pixels have exactly their colour.
        wanted = {png.hex_colour(colour): colour for colour in (GREY, BUY, SELL, EARLY, LATE, LINE)}
        found = {colour: ([], []) for colour in wanted.values()}
        for y, row in enumerate(rows):
            for x, pixel in enumerate(row):
                if pixel in wanted:
                    xs, ys = found[wanted[pixel]]
                    xs.append(x)
                    ys.append(y)
        for colour, (xs, _) in found.items():
            self.assertTrue(xs, f"nothing drawn in {colour}")
        (price_x, price_y), (early_x, early_y), (late_x, late_y) = found[GREY], found[EARLY], found[LATE]
        (buy_x, buy_y), (sell_x, sell_y), (line_x, line_y) = found[BUY], found[SELL], found[LINE]

        # The stop lies under the price, its colour changes once at bar 20, at mid-width.
        self.assertGreater(min(early_y + late_y), max(price_y))
        self.assertLess(max(early_x), min(late_x))
        self.assertAlmostEqual(max(early_x) / (max(late_x) - min(early_x)), 0.5, delta=0.05)
        # The buy arrow sits under the price at a quarter of the way, the sell arrow above
        # it at three quarters; the price line runs across between the price and the stop.
        span = max(late_x) - min(early_x)
        self.assertAlmostEqual((centre(buy_x) - min(early_x)) / span, 0.25, delta=0.05)
        self.assertAlmostEqual((centre(sell_x) - min(early_x)) / span, 0.75, delta=0.05)
        self.assertGreater(min(buy_y), max(price_y))
        self.assertLess(max(sell_y), min(price_y))
        self.assertLess(max(price_y), min(line_y))
        self.assertLess(max(line_y), min(early_y + late_y))
        self.assertGreater(max(line_x) - min(line_x), span)


if __name__ == "__main__":
    unittest.main()
