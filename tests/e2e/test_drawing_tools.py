"""The drawing tools in the real window: lines drawn, a handle dragged and a drawing
deleted with xdotool's pointer and keys, the drawing records they write, and the drawing
in the chart's screenshot."""

import tempfile
import unittest
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import PATIENCE, Window, XServer, start, wait_until

T0 = 1704447000
BARS = 60
CALIBRATION = "#ff00ff"
LINE_ORANGE = "#f5a623"  # the colour of a drawing the user draws first
ACCENT = "#2962ff"  # the armed tool's button
TOOLBAR_STRIP = 110  # the toolbar lies in this many pixels above the window's bottom edge


def time_of(i):
    return T0 + 60 * i


def price_of(i):
    return 100 + 0.25 * i


class DrawingToolsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.x = XServer()
        cls.addClassCleanup(cls.x.close)
        cls.app, _ = start(cls.x)
        cls.addClassCleanup(cls.app.terminate)
        cls.window = Window(cls.x, cls.app.process.pid)
        cls.chart = cls.app.chart(0)
        cls.app.layout("single")
        price = cls.chart.line("price", name="Price", color="#808080", price_line_visible=False,
                               last_value_visible=False)
        price.set([(time_of(i), price_of(i)) for i in range(BARS)])
        cls.chart.fit_content()
        cls.app.wait_idle()
        cls.place = staticmethod(cls.calibrate())

    @classmethod
    def calibrate(cls):
        """Window pixels of a bar and a price: a rectangle of the controller's, from bar 10
        at 105 to bar 50 at 110, found on the screen by its colour, then removed."""
        cls.chart.drawing("calibration", kind="rectangle", points=[(time_of(10), 105), (time_of(50), 110)],
                          style={"color": CALIBRATION, "width": 1})
        cls.app.wait_idle()
        found = {}

        def shown():
            _, _, rows = cls.window.pixels()
            wanted = png.hex_colour(CALIBRATION)
            spots = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                     if all(abs(a - b) <= 60 for a, b in zip(pixel, wanted))]
            if spots:
                found.update(left=min(x for x, _ in spots), right=max(x for x, _ in spots),
                             top=min(y for _, y in spots), bottom=max(y for _, y in spots))
            return bool(spots)

        wait_until(shown, "the calibration rectangle did not show")
        cls.chart.remove_drawing("calibration")
        cls.app.wait_idle()
        bar = (found["right"] - found["left"]) / 40
        per_price = (found["bottom"] - found["top"]) / 5

        def place(i, price):
            return round(found["left"] + (i - 10) * bar), round(found["top"] + (110 - price) * per_price)

        cls.price_per_pixel = 1 / per_price
        return place

    def setUp(self):
        self.app.remove_all_drawings()
        self.chart.subscribe(["drawings"])
        self.app.wait_idle()

    def key(self, name):
        self.x.run("xdotool", "key", name)

    def tool_armed(self):
        """Whether the toolbar at the chart's bottom left shows an armed tool's button."""
        _, _, _, height = self.window.geometry()
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "strip.png"
            self.window.screenshot(path)
            self.x.run("convert", str(path), "-crop", f"400x{TOOLBAR_STRIP}+0+{height - TOOLBAR_STRIP}", "+repage",
                       "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            rows = png.decode(path.read_bytes())[2]
        # The button is wider than the accent border of the cell's edge.
        return len(png.columns_with(rows, png.hex_colour(ACCENT), tolerance=40, min_pixels=8)) >= 10

    def arm(self, key, i, price):
        """Arms a tool with its key, the pointer over the chart, and waits until the toolbar
        shows it armed: GTK may hand the page a key after a click sent just after it."""
        wait_until(lambda: not self.tool_armed(), "a tool was still armed")
        self.window.point_at(*self.place(i, price), "key", key)
        wait_until(self.tool_armed, f"the {key} key armed no tool")

    def assert_point(self, point, i, price):
        self.assertEqual(point["time"], time_of(i))
        self.assertLessEqual(abs(point["price"] - price), 2 * self.price_per_pixel, point)

    def test_lines_drawn_moved_and_deleted_write_their_records(self):
        with self.app.records("drawing") as drawn:
            # A horizontal line; the key leaves the tool armed.
            self.arm("h", 20, 104)
            self.window.point_at(*self.place(20, 104), "click", "1")
            level = drawn.get(timeout=PATIENCE).data
            self.assertEqual((level["event"], level["kind"]), ("created", "horizontal"))
            self.assert_point(level["points"][0], 20, 104)

            # A trend line, click and click.
            self.arm("t", 12, 108)
            self.window.point_at(*self.place(12, 108), "click", "1")
            self.window.point_at(*self.place(30, 111), "click", "1")
            trend = drawn.get(timeout=PATIENCE).data
            self.assertEqual((trend["event"], trend["kind"]), ("created", "trendline"))
            self.assert_point(trend["points"][0], 12, 108)
            self.assert_point(trend["points"][1], 30, 111)

            # Its second handle dragged to bar 40, in steps: one record at the release.
            start, end = self.place(30, 111), self.place(40, 109)
            self.window.point_at(*start, "mousedown", "1")
            for step in range(1, 6):
                self.window.point_at(start[0] + (end[0] - start[0]) * step // 5, start[1] + (end[1] - start[1]) * step // 5)
            self.window.point_at(*end, "mouseup", "1")
            moved = drawn.get(timeout=PATIENCE).data
            self.assertEqual((moved["event"], moved["id"]), ("moved", trend["id"]))
            self.assert_point(moved["points"][0], 12, 108)
            self.assert_point(moved["points"][1], 40, 109)

            self.key("Delete")
            removed = drawn.get(timeout=PATIENCE).data
            self.assertEqual((removed["event"], removed["id"]), ("removed", trend["id"]))
            self.app.wait_idle()
            with self.assertRaises(TimeoutError):
                drawn.get(timeout=0)
        self.assertEqual([d["id"] for d in self.chart.list_drawings()], [level["id"]])

        # The horizontal line is in the chart's screenshot: a row of its colour across it.
        width, _, rows = png.decode(self.chart.screenshot())
        orange = png.hex_colour(LINE_ORANGE)
        full_rows = [y for y, row in enumerate(rows)
                     if sum(all(abs(a - b) <= 40 for a, b in zip(pixel, orange)) for pixel in row) > width // 2]
        self.assertTrue(full_rows, "no row of the line's colour in the screenshot")

    def test_the_two_point_kinds_placed_click_and_click(self):
        cases = [("y", "ray", (14, 107), (28, 110)), ("b", "rectangle", (16, 106), (34, 109)),
                 ("f", "fib", (18, 105), (44, 111))]
        with self.app.records("drawing") as drawn:
            for key, kind, first, second in cases:
                with self.subTest(kind):
                    self.arm(key, *first)
                    self.window.point_at(*self.place(*first), "click", "1")
                    self.window.point_at(*self.place(*second), "click", "1")
                    made = drawn.get(timeout=PATIENCE).data
                    self.assertEqual((made["event"], made["kind"]), ("created", kind))
                    self.assert_point(made["points"][0], *first)
                    self.assert_point(made["points"][1], *second)
                    self.key("Escape")  # deselects, and disarms the tool
        self.assertEqual(sorted(d["kind"] for d in self.chart.list_drawings()), ["fib", "ray", "rectangle"])

    def test_without_the_subscription_the_user_draws_and_nothing_is_written(self):
        self.chart.unsubscribe(["drawings"])
        self.app.wait_idle()
        with self.app.records("drawing") as drawn:
            self.arm("h", 25, 106)

            def drawn_by_the_user():
                self.window.point_at(*self.place(25, 106), "click", "1")
                self.app.wait_idle()
                return self.chart.list_drawings()

            wait_until(drawn_by_the_user, "the user's line never came", PATIENCE)
            self.app.wait_idle()
            with self.assertRaises(TimeoutError):
                drawn.get(timeout=0)


if __name__ == "__main__":
    unittest.main()
