"""Clicks and history on demand in the real window: xdotool clicks the chart and turns
the wheel over it, the click and history_needed records name the bar and the series,
only once the controller subscribed, and older bars put before the first one leave the
bars on the screen where they were."""

import tempfile
import unittest
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import Window, XServer, start, wait_until

x = None
T0 = 1704447000
CYAN = (0, 255, 255)
MARKED = (100, 130)  # two cyan bars show where bars and prices lie on the screen
HIGH, LOW = 130.0, 70.0
TOLERANCE = 2.5  # pixels: rounding of the toolkit's bars and of the page's layout
# The view shows bars 90 to 159 of 0 to 199: it is near the first bar, within its own
# width, once the bars have moved some 21 bars to the right.
SHOWN = (90, 159)


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


def at(i):
    return T0 + 60 * i


def candle(i):
    bar = {"time": at(i), "open": 99.5, "high": 101.0, "low": 99.0, "close": 100.5}
    if i in MARKED:
        bar.update(high=HIGH, low=LOW, color="#00ffff", borderColor="#00ffff", wickColor="#00ffff")
    return bar


class Scales:
    """Bar and price to window pixels, read off the two marked bars."""

    def __init__(self, rows):
        found = [(px, py) for py, row in enumerate(rows) for px, pixel in enumerate(row) if pixel == CYAN]
        middle = (min(px for px, _ in found) + max(px for px, _ in found)) / 2 if found else 0
        first = [px for px, _ in found if px < middle]
        second = [px for px, _ in found if px >= middle]
        if not first or not second:
            raise AssertionError("both marked bars must show")
        self.x_first = (min(first) + max(first)) / 2
        self.spacing = ((min(second) + max(second)) / 2 - self.x_first) / (MARKED[1] - MARKED[0])
        self.top = min(py for _, py in found)
        self.bottom = max(py for _, py in found)

    def bar_x(self, i):
        return round(self.x_first + (i - MARKED[0]) * self.spacing)

    def price_at(self, py):
        return HIGH - (py - self.top) * (HIGH - LOW) / (self.bottom - self.top)


class UserRecordsTest(unittest.TestCase):
    def setUp(self):
        self.app, _ = start(x)
        self.addCleanup(self.app.terminate)
        self.chart = self.app.chart(0)
        self.series = self.chart.candlestick("btc", name="BTC", up_color="#808080", border_up_color="#808080",
                                             wick_up_color="#808080", price_line_visible=False,
                                             last_value_visible=False)
        self.series.set([candle(i) for i in range(200)])
        self.chart.set_visible_range(at(SHOWN[0]), at(SHOWN[1]))
        self.app.wait_idle()
        self.window = Window(x, self.app.process.pid)
        self.records = self.app.records("click", "history_needed")
        self.addCleanup(self.records.close)
        self.leave_chart()
        self.scales = self.measure()
        self.middle = (self.scales.top + self.scales.bottom) // 2
        # The crosshair follows the pointer once the loading overlay no longer takes it.
        self.sync_pointer()

    def measure(self):
        """The Scales of the window once the loading overlay has let the bars show."""
        found = []

        def shown():
            try:
                found.append(Scales(self.window.settled_pixels()))
                return True
            except AssertionError:
                return False
        wait_until(shown, "the marked bars never showed", timeout=30)
        return found[0]

    def records_before_probe(self):
        """The records that came before the click of a probe, which clicks with ctrl held
        while subscribed: those of whatever the user did before (the page handles input in
        order, so theirs would come first)."""
        self.sync_pointer()
        self.chart.subscribe(["clicks"])
        self.app.wait_idle()
        self.click(self.scales.bar_x(MARKED[1]), self.middle, "ctrl")
        before = []
        while True:
            record = self.records.get(timeout=15)
            if record.action == "click" and record.data["modifiers"] == ["ctrl"]:
                break
            before.append(record)
        self.chart.unsubscribe(["clicks"])
        self.app.wait_idle()
        return before

    def crosshair_band(self):
        """A band of the window above the bars, across the chart: what of the crosshair's
        vertical line crosses it (a few rows to decode, not the whole window)."""
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "band.png"
            x.screenshot(path, self.window.id())
            x.run("convert", str(path), "-crop", "%dx8+0+%d" % (self.scales.bar_x(SHOWN[1]), self.middle - 150),
                  "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            return png.decode(path.read_bytes())[2]

    def sync_pointer(self):
        """Returns once the page has handled what the pointer did so far: it moves the
        pointer to a new place and waits until the crosshair has followed it there. A
        subscription sent before that could reach the page before an earlier click."""
        self.syncs = getattr(self, "syncs", 0) + 1
        before = self.crosshair_band()
        self.press(self.scales.bar_x(MARKED[0]) + (40 if self.syncs % 2 else -40), self.middle - 100)
        wait_until(lambda: self.crosshair_band() != before, "the crosshair did not follow the pointer", timeout=30)

    def press(self, px, py, *actions):
        left, top, _, _ = self.window.geometry()
        # A synchronous move to where the pointer already is would wait for a motion that
        # never comes, so leave that place first.
        x.run("xdotool", "mousemove", str(left + px + 1), str(top + py + 1))
        x.run("xdotool", "mousemove", "--sync", str(left + px), str(top + py), *actions)

    def click(self, px, py, modifier=None):
        self.press(px, py, *(["click", "1"] if modifier is None else ["keydown", modifier, "click", "1", "keyup", modifier]))

    def scroll_to_older_bars(self, notches):
        """Turns the wheel to the left over the chart: each notch moves the bars some 100
        pixels to the right, about 5 bars. A notch is one event the page cannot merge
        away, as it may merge the motions of a drag."""
        self.press(self.scales.bar_x(MARKED[0]), self.middle, "click", "--repeat", str(notches), "--delay", "30", "6")

    def leave_chart(self):
        x.run("xdotool", "mousemove", "--window", self.window.id(), "400", "12")  # the title bar

    def pixels_with_pointer_on_chart(self):
        """The window's pixels with the pointer over the chart, the crosshair on the bar
        under it, once the page has settled."""
        self.press(self.scales.bar_x(MARKED[0]), self.middle - 100)
        return self.window.settled_pixels()

    def test_without_subscribe_no_click_or_history_needed_comes(self):
        self.click(self.scales.bar_x(MARKED[0]), self.middle)
        self.scroll_to_older_bars(5)  # near the first bar
        self.assertEqual(self.records_before_probe(), [])

    def test_a_click_reports_the_bar_under_the_pointer(self):
        self.chart.subscribe(["clicks"])
        self.app.wait_idle()
        bar_x = self.scales.bar_x(MARKED[0])
        self.click(bar_x, self.middle, "shift")
        data = self.records.get(timeout=15).data
        pixel_price = (HIGH - LOW) / (self.scales.bottom - self.scales.top)
        self.assertEqual((data["chartId"], data["time"], data["modifiers"]), ("chart-0", at(MARKED[0]), ["shift"]))
        self.assertAlmostEqual(data["price"], self.scales.price_at(self.middle), delta=TOLERANCE * pixel_price)
        self.assertEqual(data["values"], {"btc": {"open": 99.5, "high": HIGH, "low": LOW, "close": 100.5}})

        # A quick click on another bar, as a hand clicks two bars in turn, is a click too.
        left, top, _, _ = self.window.geometry()
        self.press(bar_x, self.middle + 20, "click", "1", "mousemove", "--sync",
                   str(left + self.scales.bar_x(MARKED[1])), str(top + self.middle), "click", "1")
        self.assertEqual([self.records.get(timeout=15).data["time"] for _ in range(2)], [at(MARKED[0]), at(MARKED[1])])

    def test_scrolling_left_asks_once_for_older_bars_and_a_prepend_keeps_them_in_place(self):
        self.chart.subscribe(["history"])
        self.scroll_to_older_bars(2)  # the view starts at about bar 80: far from the first bar
        self.assertEqual(self.records_before_probe(), [], "history_needed far from the first bar")

        self.scroll_to_older_bars(3)  # near the first bar
        self.scroll_to_older_bars(2)  # nearer: no second request before the controller answers
        asked = self.records_before_probe()
        self.assertEqual([(record.action, record.data) for record in asked],
                         [("history_needed", {"chartId": "chart-0", "firstTime": at(0), "seriesId": "btc"})])

        before = self.pixels_with_pointer_on_chart()
        self.series.prepend([candle(i) for i in range(-1000, 0)])
        self.app.wait_idle()
        after = self.window.settled_pixels()
        # Compared by count: a failed assertEqual of two whole screens formats a diff of
        # a million pixels for many minutes.
        self.assertEqual(png.differing_pixels(after, before), 0, "the bars moved with the prepend")
        self.assertEqual(self.records_before_probe(), [], "history_needed again, far from the new first bar")


if __name__ == "__main__":
    unittest.main()
