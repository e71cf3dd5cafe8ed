"""Clicks and history on demand in the real window: xdotool clicks and drags the chart,
the click and history_needed records name the bar and the series, and older bars put
before the first one leave the screen as it was."""

import tempfile
import time
import unittest
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import Window, XServer, start, wait_until

x = None
T0 = 1704447000
CYAN = (0, 255, 255)
MARKED = (150, 160)  # two cyan bars show where bars and prices lie on the screen
HIGH, LOW = 130.0, 70.0
TOLERANCE = 2.5  # pixels: rounding of the toolkit's bars and of the page's layout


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
        self.chart.set_visible_range(at(120), at(199))
        self.app.wait_idle()
        self.window = Window(x, self.app.process.pid)
        self.records = self.app.records("click", "history_needed")
        self.addCleanup(self.records.close)
        self.leave_chart()
        self.scales = self.measure()
        self.middle = (self.scales.top + self.scales.bottom) // 2
        self.wait_until_clicks_reach_the_page()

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

    def wait_until_clicks_reach_the_page(self):
        """The loading overlay takes the pointer for a moment after start-up: click while
        subscribed until a record comes, then leave the page as it was."""
        self.chart.subscribe(["clicks"])
        self.app.wait_idle()

        def one_came():
            self.click(self.scales.bar_x(MARKED[0]), self.middle)
            try:
                return self.records.get(timeout=1).action == "click"
            except TimeoutError:
                return False
        wait_until(one_came, "no click record came", timeout=30)
        self.chart.unsubscribe(["clicks"])
        self.app.wait_idle()
        self.probe_click()  # a late record of the waiting above comes before the probe's

    def probe_click(self):
        """Clicks with ctrl held while subscribed and returns the records that came before
        that click's: those of whatever the user did before."""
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

    def crosshair_row(self):
        """A band of the window above the bars, across the chart: what of the crosshair's
        vertical line crosses it (a few pixels to decode, not the whole window)."""
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "band.png"
            x.screenshot(path, self.window.id())
            x.run("convert", str(path), "-crop", "%dx8+0+%d" % (self.scales.bar_x(199), self.middle - 150),
                  "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            return png.decode(path.read_bytes())[2]

    def sync_pointer(self):
        """Returns once the page has handled what the pointer did so far: it moves the
        pointer to a new place and waits until the crosshair has followed it there."""
        self.syncs = getattr(self, "syncs", 0) + 1
        before = self.crosshair_row()
        self.press(self.scales.bar_x(MARKED[0]) + (40 if self.syncs % 2 else -40), self.middle - 100)
        wait_until(lambda: self.crosshair_row() != before, "the crosshair did not follow the pointer", timeout=30)

    def press(self, px, py, *actions):
        left, top, _, _ = self.window.geometry()
        # A synchronous move to where the pointer already is would wait for a motion that
        # never comes, so leave that place first.
        x.run("xdotool", "mousemove", str(left + px + 1), str(top + py + 1))
        x.run("xdotool", "mousemove", "--sync", str(left + px), str(top + py), *actions)

    def click(self, px, py, modifier=None):
        self.press(px, py, *(["click", "1"] if modifier is None else ["keydown", modifier, "click", "1", "keyup", modifier]))

    def drag(self, bars):
        """Drags the chart to the right by `bars` bars (to the left when negative), in steps."""
        from_x = self.scales.bar_x(125 if bars > 0 else 195)
        self.press(from_x, self.middle, "mousedown", "1")
        left, top, _, _ = self.window.geometry()
        # The toolkit starts scrolling from where the pointer is at its second motion with
        # the button held: two moves of a pixel come first, so the drag covers the rest.
        nudge = 1 if bars > 0 else -1
        for to_x in (from_x + nudge, from_x + 2 * nudge,
                     *(from_x + 2 * nudge + round(bars * self.scales.spacing * step / 5) for step in range(1, 6))):
            x.run("xdotool", "mousemove", "--sync", str(left + to_x), str(top + self.middle))
        x.run("xdotool", "mouseup", "1")

    def leave_chart(self):
        x.run("xdotool", "mousemove", "--window", self.window.id(), "400", "12")  # the title bar

    def test_a_click_reports_the_bar_under_the_pointer_once_subscribed(self):
        bar_x = self.scales.bar_x(MARKED[0])
        self.click(bar_x, self.middle)
        self.assertEqual(self.probe_click(), [], "a click before subscribe")

        self.chart.subscribe(["clicks"])
        self.app.wait_idle()
        self.click(bar_x, self.middle, "shift")
        record = self.records.get(timeout=15)
        self.assertEqual(record.action, "click")
        data = record.data
        pixel_price = (HIGH - LOW) / (self.scales.bottom - self.scales.top)
        self.assertEqual((data["chartId"], data["time"], data["modifiers"]), ("chart-0", at(MARKED[0]), ["shift"]))
        self.assertAlmostEqual(data["price"], self.scales.price_at(self.middle), delta=TOLERANCE * pixel_price)
        self.assertEqual(data["values"], {"btc": {"open": 99.5, "high": HIGH, "low": LOW, "close": 100.5}})

        self.drag(3)
        self.assertEqual(self.probe_click(), [], "a drag")

    def test_scrolling_left_asks_once_for_older_bars_and_a_prepend_keeps_the_screen(self):
        self.chart.subscribe(["history"])
        self.app.wait_idle()
        self.assertEqual(self.probe_click(), [], "history_needed far from the first bar")
        # A drag pulls the chart fewer bars than the pointer moves over (the toolkit starts
        # scrolling once the pointer has moved a little, and a busy page takes the release
        # before the last moves): four bring the first of the 200 bars near, and go on there.
        started = time.monotonic()
        for _ in range(4):
            self.drag(60)
        asked = self.probe_click()
        # One record, and one more for each minute the drags took (a slow machine).
        allowed = 1 + int((time.monotonic() - started) // 60)
        self.assertTrue(1 <= len(asked) <= allowed, "%d history_needed records in %d minutes" % (len(asked), allowed - 1))
        for record in asked:
            self.assertEqual((record.action, record.data),
                             ("history_needed", {"chartId": "chart-0", "firstTime": at(0), "seriesId": "btc"}))

        self.leave_chart()
        before = self.window.settled_pixels()
        self.series.prepend([candle(i) for i in range(-1000, 0)])
        self.app.wait_idle()
        self.assertEqual(self.window.settled_pixels(), before, "the screen changed with the prepend")
        self.assertEqual(self.probe_click(), [], "history_needed again, far from the new first bar")

        # Unsubscribed, a view at the first bar asks for nothing.
        self.chart.unsubscribe(["history"])
        self.series.set([candle(i) for i in range(200)])  # fits all 200 bars into view
        self.app.wait_idle()
        self.drag(5)
        self.assertEqual(self.probe_click(), [], "history_needed after unsubscribe")

if __name__ == "__main__":
    unittest.main()
