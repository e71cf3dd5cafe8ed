"""One of the window's four charts: its series, its view and the drawings over it."""

import base64
import logging
from typing import Any, Callable, Iterable, Mapping, Optional, Tuple, Union

from .commands import sends, writes
from .hints import JSON, Colour, Id, Time
from .points import to_seconds
from .series import Series

CHART_IDS = ("chart-0", "chart-1", "chart-2", "chart-3")
_LINE_STYLES = {"solid": 0, "dashed": 1, "dotted": 2}
_DATA_URL_PREFIX = "data:image/png;base64,"
DAY = 86_400
# The time-scale options that say whether the axis shows times of day.
_TIME_AXIS_OPTIONS = frozenset(("time_visible", "timeVisible", "seconds_visible", "secondsVisible"))

logger = logging.getLogger("lumora")


def _drawing_points(points):
    """A drawing's points as the command takes them: (time, price) pairs or dicts, with
    times as UNIX seconds or datetimes."""
    converted = []
    for point in points:
        time, price = (point["time"], point["price"]) if isinstance(point, Mapping) else point
        converted.append({"time": to_seconds(time), "price": price})
    return converted


def _drawing_style(style):
    """A drawing's style with snake_case keys (line_style) and line styles by name."""
    converted = {}
    for key, value in style.items():
        key = "lineStyle" if key == "line_style" else key
        converted[key] = _LINE_STYLES.get(value, value) if key == "lineStyle" else value
    return converted


def _creation(kind, doc):
    """The method that creates a series of `kind` (line, candlestick and histogram take the
    same arguments) and returns its Series."""
    @sends(f"create_{kind}_series", series_id="id")
    def create(self, series_id: Id, *, name: Optional[str] = None, indicator: Optional[Id] = None,
               human_name: Optional[str] = None, indicator_type_name: Optional[str] = None,
               indicator_params: Optional[Mapping[str, Any]] = None,
               indicator_metadata: Optional[Mapping[str, Any]] = None, owner_id: JSON = None, ind_type: JSON = None,
               extra: Optional[Mapping[str, Any]] = None, **options: Any) -> Series:
        return Series(self, series_id, kind)

    create.__name__ = create.__qualname__ = kind
    create.__doc__ = doc
    return create


class Chart:
    """Commands addressed to one chart. Get it with Lumora.chart(0) ... chart(3)."""

    def __init__(self, app, chart_id: str):
        self.app = app
        self.id = chart_id
        self._time_axis_chosen = False  # whether the caller (or a load) set the axis' time of day

    def _data_loaded(self, encoded, what):
        """Before a load of `what` is written: the window's time zone may follow its times,
        and bars less than a day apart show their times of day, unless the caller chose."""
        self.app._times_loaded(encoded.zone, what)
        if encoded.spacing is not None and encoded.spacing < DAY and not self._time_axis_chosen:
            self._time_axis_chosen = True
            self.app.send({"action": "configure_chart", "chartId": self.id, "data": {"timeScale": {"timeVisible": True}}})

    def __repr__(self):
        return f"Chart({self.id!r})"

    def _address(self):
        return {"chartId": self.id}

    def _send_command(self, command):
        self.app.send(command)

    # --- series ------------------------------------------------------------------------------
    line = _creation("line", """Creates a line series and returns its Series; creating an id that exists does nothing.

        `name` is the legend's name. Indicator series also give `indicator` (the id that
        groups them in the legend), `human_name`, `indicator_type_name`, `indicator_params`,
        `indicator_metadata`, `owner_id` and `ind_type`. Every other keyword is a toolkit
        option of the series kind in snake_case: color, line_width, price_scale_id
        ("pane_..." puts it in a band under the price), visible, price_format, ...
        """)
    candlestick = _creation("candlestick", """Creates a candlestick series; see `line`. Its name heads
        the tooltip. Style: up_color, down_color, border_visible, wick_up_color, ... (the toolkit's
        candlestick options).""")
    histogram = _creation("histogram", """Creates a histogram series; see `line`. Style: color, base, ...""")

    @sends("create_area_series", series_id="id")
    def area(self, series_id: Id, *, name: Optional[str] = None, indicator: Optional[Id] = None,
             human_name: Optional[str] = None, indicator_type_name: Optional[str] = None,
             extra: Optional[Mapping[str, Any]] = None, **options: Any) -> Series:
        """Creates an area series; see `line` (an area keeps no indicator record). Style:
        top_color, bottom_color, line_color, ..."""
        return Series(self, series_id, "area")

    def series(self, series_id: Id, kind: Optional[str] = None) -> Series:
        """The Series of an id created before (by this program or another); sends nothing.
        `kind` ("line", "area", "candlestick", "histogram") narrows the options it accepts."""
        return Series(self, series_id, kind)

    @sends("clear_all_series")
    def clear_all_series(self) -> None:
        """Removes every series of this chart."""

    @sends("remove_indicator")
    def remove_indicator(self, indicator: Id) -> None:
        """Removes an indicator's series and legend group; the page reports remove_indicator."""

    # --- the view -----------------------------------------------------------------------------
    @sends("configure_chart", options="data")
    def configure(self, **options: Any) -> None:
        """Applies chart options of the toolkit (configure_chart), in snake_case:
        layout, grid, crosshair, time_scale, right_price_scale, handle_scroll, ...

        time_scale={"time_visible": True} shows times of day on the time axis (with
        "seconds_visible", seconds too); the axis shows dates only until asked, and a
        load of bars less than a day apart asks unless time_visible was given here."""
        time_scale = options.get("time_scale", options.get("timeScale"))
        if isinstance(time_scale, dict) and _TIME_AXIS_OPTIONS.intersection(time_scale):
            self._time_axis_chosen = True

    @sends("configure_price_scale")
    def configure_price_scale(self, scale_id: str = "right", *, mode: Union[int, str, None] = None,
                              auto_scale: Optional[bool] = None, invert_scale: Optional[bool] = None,
                              scale_margins: Union[Mapping[str, float], Tuple[float, float], None] = None) -> None:
        """Sets one price scale. Left-out settings go back to their defaults: mode normal,
        auto-scaled, not inverted, margins 0.1 and 0.1. `mode` is 0 to 3 or "normal",
        "logarithmic", "percentage", "indexed"; `scale_margins` a dict or (top, bottom)."""

    @sends("fit_content")
    def fit_content(self) -> None:
        """Fits all data into view."""

    @sends("set_visible_range", start="data.from", end="data.to")
    def set_visible_range(self, start: Time, end: Time) -> None:
        """Shows the time range from `start` to `end` (UNIX seconds or datetimes)."""

    @sends("set_crosshair_mode")
    def set_crosshair_mode(self, mode: Union[int, str]) -> None:
        """0 or "normal", 1 or "magnet", 2 or "hidden"."""

    @sends("set_watermark")
    def watermark(self, text: str, *, color: Optional[Colour] = None, font_size: Optional[float] = None,
                  horz_align: Optional[str] = None, vert_align: Optional[str] = None) -> None:
        """Adds a text watermark (set_watermark); alignments "left"/"center"/"right", "top"/"center"/"bottom"."""

    @writes("take_screenshot", filled=("filename",), timeout=None)
    def screenshot(self, timeout: float = 30.0) -> bytes:
        """The chart as PNG bytes, as the chart toolkit draws it (without the page's overlays)."""
        data = self.app._screenshot(self.id, timeout)
        url = data.get("base64", "")
        if not url.startswith(_DATA_URL_PREFIX):
            raise ValueError(f"the screenshot is not a PNG data URL: {url[:40]!r}")
        return base64.b64decode(url[len(_DATA_URL_PREFIX):])

    # --- what the user does -------------------------------------------------------------------
    @sends("subscribe")
    def subscribe(self, events: Iterable[str], *, all_charts: Optional[bool] = None) -> None:
        """Asks for the records of `events` ("clicks", "history", "drawings") on this chart, or
        on all four with all_charts=True. on_click, on_drawing and Series.on_history_needed
        subscribe for you."""

    @sends("unsubscribe")
    def unsubscribe(self, events: Iterable[str], *, all_charts: Optional[bool] = None) -> None:
        """Stops the records of `events` on this chart, or on all four with all_charts=True."""

    def on_click(self, callback: Callable[[JSON], None]) -> Callable[[JSON], None]:
        """Calls `callback(data)` for each click on this chart (not a drag), and subscribes
        to "clicks". `data`: chartId, time (UNIX seconds of the bar under the pointer, or
        None), price (at the pointer), values (series id -> the bar's open, high, low and
        close, or its value) and modifiers (of "alt", "ctrl", "meta", "shift"). Usable as a
        decorator."""
        return self._on_own_records("click", "clicks", callback)

    def on_drawing(self, callback: Callable[[JSON], None]) -> Callable[[JSON], None]:
        """Calls `callback(data)` each time the user has made, moved, recoloured or removed
        a drawing on this chart (once the gesture ended), and subscribes to "drawings".
        `data`: chartId, event ("created", "moved", "restyled", "removed"), id, kind
        ("horizontal", "trendline", "ray", "rectangle", "fib"), points ([{time, price}],
        UNIX seconds) and style ({color, width, lineStyle}). Usable as a decorator."""
        return self._on_own_records("drawing", "drawings", callback)

    def _on_own_records(self, action, kind, callback):
        """Calls `callback` with the data of the `action` records of this chart, after
        subscribing to their `kind`."""
        def on_this_chart(data):
            if data.get("chartId") == self.id:
                callback(data)

        self.app.on(action, on_this_chart)
        self.subscribe([kind])
        return callback

    # --- drawings the user can edit -------------------------------------------------------------
    @sends("create_drawing", drawing_id="id", points=_drawing_points, style=_drawing_style)
    def drawing(self, drawing_id: Id, *, kind: str, points: Iterable[Any], style: Optional[Mapping[str, Any]] = None,
                locked: Optional[bool] = None, origin: Optional[str] = None) -> None:
        """Draws a drawing of a kind the user draws (create_drawing): `kind` "horizontal"
        (one point), "trendline", "ray", "rectangle" or "fib" (two points); `points` as
        (time, price) pairs or {"time", "price"} dicts; `style` {"color", "width",
        "line_style": "solid", "dashed" or "dotted"}. locked=True keeps the user from editing it."""

    @sends("update_drawing", drawing_id="id", points=_drawing_points, style=_drawing_style)
    def update_drawing(self, drawing_id: Id, *, points: Optional[Iterable[Any]] = None,
                       style: Optional[Mapping[str, Any]] = None, locked: Optional[bool] = None) -> None:
        """Moves (all its points), restyles (the style's members given), locks (locked=True)
        or unlocks (locked=False) a drawing, the user's or the controller's."""

    @sends("remove_drawing", drawing_id="id")
    def remove_drawing(self, drawing_id: Id) -> None:
        """Removes a drawing, the user's or the controller's."""

    @writes("list_drawings", timeout=None)
    def list_drawings(self, timeout: float = 30.0) -> list:
        """This chart's drawings of the kinds the user draws, in the order they were made:
        dicts of id, kind, points, style, locked and origin ("user" or "controller")."""
        return self.app._drawings(self.id, timeout)["drawings"]

    # --- drawings -------------------------------------------------------------------------------
    # Times in UNIX seconds or datetimes; each drawing's id is global across the charts.
    @sends("create_box", box_id="id")
    def box(self, box_id: Id, *, start_time: Time, top_price: Optional[float] = None,
            bottom_price: Optional[float] = None, end_time: Optional[Time] = None,
            start_price: Optional[float] = None, end_price: Optional[float] = None, color: Optional[Colour] = None,
            border_color: Optional[Colour] = None, border_width: Optional[float] = None,
            border_style: Optional[str] = None, text: Optional[str] = None, text_color: Optional[Colour] = None,
            visible: Optional[bool] = None) -> None:
        """Draws a box over a time and a price range (create_box); without end_time it runs
        to the right edge."""

    @sends("update_box", box_id="id")
    def update_box(self, box_id: Id, *, start_time: Optional[Time] = None, end_time: Optional[Time] = None,
                   top_price: Optional[float] = None, bottom_price: Optional[float] = None,
                   start_price: Optional[float] = None, end_price: Optional[float] = None,
                   color: Optional[Colour] = None, border_color: Optional[Colour] = None,
                   border_width: Optional[float] = None, border_style: Optional[str] = None,
                   text: Optional[str] = None, text_color: Optional[Colour] = None,
                   visible: Optional[bool] = None) -> None:
        """Changes the given fields of a box."""

    @sends("remove_box", box_id="id")
    def remove_box(self, box_id: Id) -> None:
        """Removes a box."""

    @sends("create_position", position_id="id")
    def position(self, position_id: Id, *, type: str, entry_price: float, tp_price: float, sl_price: float,
                 start_time: Time, end_time: Optional[Time] = None, quantity: Optional[float] = None,
                 visible: Optional[bool] = None) -> None:
        """Draws a position tool (create_position): `type` "long" or "short", with its profit
        and loss zones from start_time to end_time (else the right edge)."""

    @sends("update_position", position_id="id")
    def update_position(self, position_id: Id, *, type: Optional[str] = None, entry_price: Optional[float] = None,
                        tp_price: Optional[float] = None, sl_price: Optional[float] = None,
                        start_time: Optional[Time] = None, end_time: Optional[Time] = None,
                        quantity: Optional[float] = None, visible: Optional[bool] = None) -> None:
        """Changes the given fields of a position tool."""

    @sends("remove_position", position_id="id")
    def remove_position(self, position_id: Id) -> None:
        """Removes a position tool."""

    @sends("create_line_tool", tool_id="id")
    def line_tool(self, tool_id: Id, *, type: str, start_time: Time, start_price: float, end_time: Time,
                  end_price: float, color: Optional[Colour] = None, width: Optional[float] = None,
                  style: Union[int, str, None] = None, text: Optional[str] = None, extended: Optional[bool] = None,
                  visible: Optional[bool] = None) -> None:
        """Draws a line tool (create_line_tool): `type` "trendline", "ray" or "fib"; `style`
        1 or "dashed", 2 or "dotted"; `extended` stretches a Fibonacci retracement to the right edge."""

    @sends("update_line_tool", tool_id="id")
    def update_line_tool(self, tool_id: Id, *, type: Optional[str] = None, start_time: Optional[Time] = None,
                         start_price: Optional[float] = None, end_time: Optional[Time] = None,
                         end_price: Optional[float] = None, color: Optional[Colour] = None,
                         width: Optional[float] = None, style: Union[int, str, None] = None,
                         text: Optional[str] = None, extended: Optional[bool] = None,
                         visible: Optional[bool] = None) -> None:
        """Changes the given fields of a line tool."""

    @sends("remove_line_tool", tool_id="id")
    def remove_line_tool(self, tool_id: Id) -> None:
        """Removes a line tool."""

