"""One of the window's four charts: its series, its view and the drawings over it."""

import base64

from .options import CHART_OPTIONS, SERIES_OPTIONS, present, toolkit_options
from .points import to_seconds
from .series import Series

CHART_IDS = ("chart-0", "chart-1", "chart-2", "chart-3")
CROSSHAIR_MODES = {"normal": 0, "magnet": 1, "hidden": 2}
PRICE_SCALE_MODES = {"normal": 0, "logarithmic": 1, "percentage": 2, "indexed": 3}
_DATA_URL_PREFIX = "data:image/png;base64,"


class Chart:
    """Commands addressed to one chart. Get it with Lumora.chart(0) ... chart(3)."""

    def __init__(self, app, chart_id):
        self.app = app
        self.id = chart_id

    def __repr__(self):
        return f"Chart({self.id!r})"

    def _send(self, action, **fields):
        self.app.send({"action": action, "chartId": self.id, **fields})

    # --- series ------------------------------------------------------------------------------
    def candlestick(self, series_id, **kwargs):
        """Creates a candlestick series; see `line` for the arguments. Style: up_color, down_color,
        border_visible, wick_up_color, ... (the toolkit's candlestick options)."""
        return self._create("candlestick", series_id, **kwargs)

    def line(self, series_id, **kwargs):
        """Creates a line series and returns its Series.

        `name` is the legend's name. Indicator series also give `indicator` (the id that
        groups them in the legend), `human_name`, `indicator_type_name`, `indicator_params`,
        `indicator_metadata`, `owner_id`, `ind_type` and `extra`. Every other keyword is a
        toolkit option of the series kind in snake_case: color, line_width, price_scale_id
        ("pane_..." puts it in a pane under the price), visible, price_format, ...
        Creating an id that exists does nothing.
        """
        return self._create("line", series_id, **kwargs)

    def area(self, series_id, **kwargs):
        """Creates an area series; see `line`. Style: top_color, bottom_color, line_color, ..."""
        return self._create("area", series_id, **kwargs)

    def histogram(self, series_id, **kwargs):
        """Creates a histogram series; see `line`. Style: color, base, ..."""
        return self._create("histogram", series_id, **kwargs)

    def _create(self, kind, series_id, *, name=None, indicator=None, human_name=None, indicator_type_name=None,
                indicator_params=None, indicator_metadata=None, owner_id=None, ind_type=None, extra=None,
                **style):
        options = toolkit_options(style, SERIES_OPTIONS[kind], f"a {kind} series")
        self._send(f"create_{kind}_series", id=series_id, options=options, **present(
            name=name, indicator=indicator, humanName=human_name, indicatorTypeName=indicator_type_name,
            indicatorParams=indicator_params, indicatorMetadata=indicator_metadata, owner_id=owner_id,
            ind_type=ind_type, extra=extra))
        return Series(self, series_id, kind)

    def series(self, series_id, kind=None):
        """The Series of an id created before (by this program or another); sends nothing.
        `kind` ("line", "area", "candlestick", "histogram") narrows the options it accepts."""
        return Series(self, series_id, kind)

    def clear_all_series(self):
        """Removes every series of this chart."""
        self._send("clear_all_series")

    def remove_indicator(self, indicator):
        """Removes an indicator's series and legend group; the page reports remove_indicator."""
        self._send("remove_indicator", indicator=indicator)

    # --- the view -----------------------------------------------------------------------------
    def configure(self, **options):
        """Applies chart options of the toolkit (configure_chart), in snake_case:
        layout, grid, crosshair, time_scale, right_price_scale, handle_scroll, ..."""
        self._send("configure_chart", data=toolkit_options(options, CHART_OPTIONS, "a chart"))

    def configure_price_scale(self, scale_id="right", *, mode=None, auto_scale=None, invert_scale=None,
                              scale_margins=None):
        """Sets one price scale. Left-out settings go back to their defaults: mode normal,
        auto-scaled, not inverted, margins 0.1 and 0.1. `mode` is 0 to 3 or "normal",
        "logarithmic", "percentage", "indexed"; `scale_margins` a dict or (top, bottom)."""
        if isinstance(scale_margins, (tuple, list)):
            top, bottom = scale_margins
            scale_margins = {"top": top, "bottom": bottom}
        self._send("configure_price_scale", data=present(
            scaleId=scale_id, mode=PRICE_SCALE_MODES.get(mode, mode), autoScale=auto_scale,
            invertScale=invert_scale, scaleMargins=scale_margins))

    def fit_content(self):
        """Fits all data into view."""
        self._send("fit_content")

    def set_visible_range(self, start, end):
        """Shows the time range from `start` to `end` (UNIX seconds or datetimes)."""
        self._send("set_visible_range", data={"from": to_seconds(start), "to": to_seconds(end)})

    def set_crosshair_mode(self, mode):
        """0 or "normal", 1 or "magnet", 2 or "hidden"."""
        self._send("set_crosshair_mode", data={"mode": CROSSHAIR_MODES.get(mode, mode)})

    def watermark(self, text, *, color=None, font_size=None, horz_align=None, vert_align=None):
        """Adds a text watermark (set_watermark); alignments "left"/"center"/"right", "top"/"center"/"bottom"."""
        self._send("set_watermark", data=present(text=text, color=color, fontSize=font_size,
                                                 horzAlign=horz_align, vertAlign=vert_align))

    def take_screenshot(self, filename=None):
        """Asks for a screenshot; it arrives as a "screenshot" record. See also screenshot()."""
        self._send("take_screenshot", **present(filename=filename))

    def screenshot(self, timeout=30.0):
        """The chart as PNG bytes, as the chart toolkit draws it (without the page's overlays)."""
        data = self.app._screenshot(self.id, timeout)
        url = data.get("base64", "")
        if not url.startswith(_DATA_URL_PREFIX):
            raise ValueError(f"the screenshot is not a PNG data URL: {url[:40]!r}")
        return base64.b64decode(url[len(_DATA_URL_PREFIX):])

    # --- drawings -------------------------------------------------------------------------------
    def box(self, box_id, *, start_time, top_price=None, bottom_price=None, end_time=None, start_price=None,
            end_price=None, color=None, border_color=None, border_width=None, border_style=None, text=None,
            text_color=None, visible=None):
        """Draws a box over a time and a price range (create_box); without end_time it runs
        to the right edge. Times in UNIX seconds or datetimes."""
        self._send("create_box", id=box_id, data=_drawing(locals()))

    def update_box(self, box_id, *, start_time=None, end_time=None, top_price=None, bottom_price=None,
                   start_price=None, end_price=None, color=None, border_color=None, border_width=None,
                   border_style=None, text=None, text_color=None, visible=None):
        """Changes the given fields of a box."""
        self._send("update_box", id=box_id, data=_drawing(locals()))

    def remove_box(self, box_id):
        self._send("remove_box", id=box_id)

    def position(self, position_id, *, type, entry_price, tp_price, sl_price, start_time, end_time=None,
                 quantity=None, visible=None):
        """Draws a position tool (create_position): `type` "long" or "short", with its profit
        and loss zones from start_time to end_time (else the right edge)."""
        self._send("create_position", id=position_id, data=_drawing(locals()))

    def update_position(self, position_id, *, type=None, entry_price=None, tp_price=None, sl_price=None,
                        start_time=None, end_time=None, quantity=None, visible=None):
        """Changes the given fields of a position tool."""
        self._send("update_position", id=position_id, data=_drawing(locals()))

    def remove_position(self, position_id):
        self._send("remove_position", id=position_id)

    def line_tool(self, tool_id, *, type, start_time, start_price, end_time, end_price, color=None, width=None,
                  style=None, text=None, extended=None, visible=None):
        """Draws a line tool (create_line_tool): `type` "trendline", "ray" or "fib"; `style`
        1 dashed, 2 dotted; `extended` stretches a Fibonacci retracement to the right edge."""
        self._send("create_line_tool", id=tool_id, data=_drawing(locals()))

    def update_line_tool(self, tool_id, *, type=None, start_time=None, start_price=None, end_time=None,
                         end_price=None, color=None, width=None, style=None, text=None, extended=None,
                         visible=None):
        """Changes the given fields of a line tool."""
        self._send("update_line_tool", id=tool_id, data=_drawing(locals()))

    def remove_line_tool(self, tool_id):
        self._send("remove_line_tool", id=tool_id)


def _drawing(arguments):
    """The given drawing fields of a method's arguments, times in UNIX seconds."""
    fields = {name: value for name, value in arguments.items()
              if value is not None and name not in ("self", "box_id", "position_id", "tool_id")}
    for name in ("start_time", "end_time"):
        if name in fields:
            fields[name] = to_seconds(fields[name])
    return fields
