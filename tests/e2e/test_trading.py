"""The trading panels, the settings dialog and the shortcut keys in the real window:
the pointer and the keyboard through xdotool, records on standard output, pixels of
an X screenshot."""

import tempfile
import unittest
from pathlib import Path

from tests.e2e import png
from tests.e2e.lumora_process import PATIENCE, Window, XServer, start, wait_until

x = None

# Places in the window, in window pixels: the execution panel sits at the bottom left of
# the 900-pixel-high window, the dialog is centred; with one field its input lies at the
# centre and Save below it.
# Fields are (centre x, centre y, width, height).
QTY_FIELD = (69, 811, 100, 28)
BUY_BUTTON = (96, 852)
LEGEND_GROUP_SETTINGS = (179, 51)  # the first indicator group of chart-0, alone in its legend
DIALOG_FIELD = (0, 0, 270, 36)  # offsets from the window's centre
DIALOG_SAVE = (71, 61)
ONE_FIELD_SCHEMA = {"length": {"type": "int", "default": 20, "min": 1}}

ACCENT, BUY_GREEN = "#2962ff", "#00e676"


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


class TradingTest(unittest.TestCase):
    def setUp(self):
        self.app, _ = start(x)
        self.addCleanup(self.app.terminate)
        self.window = Window(x, self.app.process.pid)
        self.wait_until_clicks_reach_the_page()

    def wait_until_clicks_reach_the_page(self):
        """The loading overlay takes the pointer for a moment after start-up: click Save of
        a probe's dialog until its echo comes back."""
        self.app.register_indicator("probe", schema=ONE_FIELD_SCHEMA, owner_id="e2e", ind_type="probe")
        self.app.open_indicator_settings("probe")
        self.app.wait_idle()
        self.wait_for_dialog_in_place()
        with self.app.records("update_indicator") as echoes:
            def saved():
                self.click_in_dialog(DIALOG_SAVE)
                try:
                    return echoes.get(timeout=1).data["indicator"] == "probe"
                except TimeoutError:
                    return False
            wait_until(saved, "clicks never reached the page")

    def in_dialog(self, offset):
        _, _, width, height = self.window.geometry()
        return (width // 2 + offset[0], height // 2 + offset[1], *offset[2:])

    def click_in_dialog(self, offset):
        self.window.click(*self.in_dialog(offset)[:2])

    def pixels(self, left, top, right, bottom):
        """The rows of window pixels in the rectangle (cropped before decoding: decoding
        the whole window in Python takes seconds)."""
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "window.png"
            self.window.screenshot(path)
            x.run("convert", str(path), "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                  "-depth", "8", "-type", "TrueColor", f"PNG24:{path}")
            return png.decode(path.read_bytes())[2]

    def shows_accent(self, left, top, right, bottom):
        return bool(png.columns_with(self.pixels(left, top, right, bottom), png.hex_colour(ACCENT), tolerance=40))

    def wait_for_accent(self, left, top, right, bottom, failure):
        """Waits until the window shows the accent colour inside the rectangle."""
        wait_until(lambda: self.shows_accent(left, top, right, bottom), failure)

    def wait_for_dialog_in_place(self):
        """The dialog rises into place as it opens; clicks before then miss its fields.
        In place, the top of its Save button lies where it belongs."""
        sx, sy = self.in_dialog(DIALOG_SAVE)[:2]
        self.wait_for_accent(sx - 10, sy - 16, sx + 10, sy - 13, "the dialog did not open")

    def type_into(self, field, text):
        """Clicks a field, waits until it shows the focus (its accent border: keys sent
        before the focus has moved would go elsewhere), and types `text` over its content."""
        cx, cy, width, height = field
        self.window.click(cx, cy)
        top = cy - height // 2
        self.wait_for_accent(cx - width // 2 + 8, top - 1, cx + width // 2 - 8, top + 2, "the field did not take the focus")
        x.run("xdotool", "key", "--clearmodifiers", "ctrl+a")
        x.run("xdotool", "type", "--delay", "30", text)

    def test_a_typed_quantity_and_buy_send_one_trade_record_with_sorted_keys(self):
        self.app.set_trading_visibility(True)
        self.app.wait_idle()
        self.type_into(QTY_FIELD, "2.5")
        with self.app.records("trade") as trades:
            self.window.click(*BUY_BUTTON)
            trade = trades.get(timeout=PATIENCE)
            self.app.wait_idle()
            with self.assertRaises(TimeoutError):
                trades.get(timeout=0)
        self.assertEqual(trade.line, '{"action":"trade","data":{"qty":2.5,"side":"buy","sl":null,"tp":null}}')

    def test_a_legend_settings_button_opens_the_dialog_and_save_reports_the_new_value(self):
        self.app.chart(0).line("sma-line", name="SMA", indicator="sma", indicator_type_name="SMA",
                               indicator_params={"length": 20}, indicator_metadata=ONE_FIELD_SCHEMA,
                               owner_id="e2e", ind_type="sma", color="#2962ff")
        self.app.wait_idle()
        with self.app.records("update_indicator") as updates:
            self.window.click(*LEGEND_GROUP_SETTINGS)
            self.wait_for_dialog_in_place()
            self.type_into(self.in_dialog(DIALOG_FIELD), "30")
            self.click_in_dialog(DIALOG_SAVE)
            update = updates.get(timeout=PATIENCE)
        self.assertEqual(update.line, '{"action":"update_indicator","data":{"ind_type":"sma","indicator":"sma",'
                                      '"owner_id":"e2e","params":{"length":30}}}')

    def test_p_shows_the_positions_panel(self):
        def panel_colours():
            # The panel's place: fixed 24 px from the bottom left, 600 px wide.
            _, _, _, height = self.window.geometry()
            region = self.pixels(24, height - 260, 624, height - 24)
            return (bool(png.columns_with(region, png.hex_colour(ACCENT), tolerance=40, min_pixels=2)),
                    bool(png.columns_with(region, png.hex_colour(BUY_GREEN), tolerance=40)))

        position = {"side": "buy", "qty": 1, "entry": 100, "price": 101, "tp": 0, "sl": 0, "pnl": 1}
        self.app.update_positions([position])
        self.app.wait_idle()
        self.assertEqual(panel_colours(), (False, False))

        self.window.click(700, 450)  # the keyboard goes to the focused window
        x.run("xdotool", "key", "p")
        self.app.update_positions([position])
        self.app.wait_idle()
        # The active tab's accent underline and the green BUY of the row, once painted.
        wait_until(lambda: panel_colours() == (True, True), "the positions panel did not show")


if __name__ == "__main__":
    unittest.main()
