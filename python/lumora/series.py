"""One series of a chart: its data, its options and what is drawn on it."""

import json
from typing import Any, Callable, Iterable, Mapping, Optional, Union

from .commands import command_from, sends, writes
from .hints import JSON, Colour, Id, Point, Time
from .options import ANY_SERIES_OPTIONS, SERIES_OPTIONS, toolkit_options
from .points import point_json, points_json, to_seconds

# The fields of a point given as a tuple, by its length.
POINT_TUPLES = {2: ("time", "value"), 5: ("time", "open", "high", "low", "close")}
VOLUME_TUPLES = {4: ("time", "volume", "open", "close")}
_FRAME_FIELDS = {"candlestick": ("open", "high", "low", "close"), "line": ("value",), "area": ("value",),
                 "histogram": ("value",), None: None}
_VOLUME_FIELDS = ("volume", "open", "close")
_COMPACT = json.JSONEncoder(separators=(",", ":"), allow_nan=False).encode


def _timed(items):
    """Dicts with their "time" in UNIX seconds."""
    return [{**item, "time": to_seconds(item["time"])} if "time" in item else item for item in items]


class Series:
    """Commands addressed to one series. Made by Chart.candlestick/line/area/histogram or Chart.series."""

    def __init__(self, chart, series_id: Id, kind: Optional[str] = None):
        if kind not in _FRAME_FIELDS:
            raise ValueError(f"a series kind is line, area, candlestick or histogram, not {kind!r}")
        self.chart = chart
        self.id = series_id
        self.kind = kind
        self._app = chart.app
        address = json.dumps(self._address(), separators=(",", ":"))[1:-1]
        # Data travels as text made by points.py, spliced after these prefixes.
        self._prefixes = {action: '{"action":"%s",%s,"data":' % (action, address) for action in (
            "set_series_data", "update_series_data", "set_volume_data", "update_volume_data",
            "prepend_series_data")}

    def __repr__(self):
        return f"Series({self.chart.id!r}, {self.id!r}, {self.kind!r})"

    def _address(self):
        return {"chartId": self.chart.id, "id": self.id}

    def _send_command(self, command):
        self._app.send(command)

    def _write_data(self, method, pieces, naming):
        """Writes the command of a data method: its points as text made by points.py, after
        the prefix of the action, or after the naming fields when some are given."""
        action = method.action
        given = {name: value for name, value in naming.items() if value is not None}
        if given:
            head = _COMPACT(command_from(action, self._address(), method.places, given))
            prefix = head[:-1] + ',"data":'
        else:
            prefix = self._prefixes[action]
        self._app.send_raw(prefix, *pieces, "}\n")

    # --- data ---------------------------------------------------------------------------------
    # A data command may also carry the naming of the series' indicator (name, indicator,
    # human_name, indicator_type_name, extra): the legend then follows it.

    @writes("set_series_data", points="data")
    def set(self, points: Any, *, name: Optional[str] = None, indicator: Optional[Id] = None,
            human_name: Optional[str] = None, indicator_type_name: Optional[str] = None,
            extra: Optional[Mapping[str, Any]] = None) -> None:
        """Replaces all data (set_series_data).

        `points`: a list of dicts ({"time": ..., "open": ..., ...} or {"time": ..., "value": ...}),
        a list of tuples (time, value) or (time, open, high, low, close), a pandas
        DataFrame with a DatetimeIndex or a time column and the columns open, high, low,
        close (candlesticks) or value (else close, else its only column), or a pandas
        Series of values with the times as its index. Column names in any case, also
        o, h, l, c, price (value), vol (volume). Times in UNIX seconds or datetimes
        (naive ones are UTC). Points out of time order are sorted and repeated times
        keep the last point, with a warning.

        Times given in a zone (a tz-aware index) set the time zone of the labels to
        theirs, unless Lumora.set_timezone was called; bars less than a day apart show
        times of day on the time axis, unless configure(time_scale=...) said otherwise.
        """
        encoded = points_json(points, POINT_TUPLES, _FRAME_FIELDS[self.kind], f"series {self.id!r}")
        self.chart._data_loaded(encoded, f"series {self.id!r}")
        self._write_data(Series.set, encoded.pieces, dict(name=name, indicator=indicator, human_name=human_name,
                                                  indicator_type_name=indicator_type_name, extra=extra))

    @writes("update_series_data", point="data")
    def update(self, point: Point, *, name: Optional[str] = None, indicator: Optional[Id] = None,
               human_name: Optional[str] = None, indicator_type_name: Optional[str] = None,
               extra: Optional[Mapping[str, Any]] = None) -> None:
        """Streams one point (update_series_data): a later time adds a bar, the same time
        revises the last, an earlier one is refused with a warning. A dict, a tuple, or a
        pandas row (frame.iloc[-1], whose name is its time)."""
        if name is None and indicator is None and human_name is None and indicator_type_name is None \
                and extra is None:
            # The stream's path: nothing but the point is formatted.
            self._app.send_raw(self._prefixes["update_series_data"], point_json(point, POINT_TUPLES, _FRAME_FIELDS[self.kind]),
                                "}\n")
            return
        self._write_data(Series.update, [point_json(point, POINT_TUPLES, _FRAME_FIELDS[self.kind])], dict(
            name=name, indicator=indicator, human_name=human_name, indicator_type_name=indicator_type_name,
            extra=extra))

    @writes("set_volume_data", bars="data")
    def set_volume(self, bars: Any) -> None:
        """Replaces the volume histogram under this series (set_volume_data): dicts of time,
        volume, open and close (the colour follows close against open), tuples in that
        order, a DataFrame with those columns, or a Series of volumes."""
        encoded = points_json(bars, VOLUME_TUPLES, _VOLUME_FIELDS, f"volume of series {self.id!r}")
        self._app.send_raw(self._prefixes["set_volume_data"], *encoded.pieces, "}\n")

    @writes("update_volume_data", bar="data")
    def update_volume(self, bar: Point) -> None:
        """Streams one volume bar (update_volume_data)."""
        self._app.send_raw(self._prefixes["update_volume_data"], point_json(bar, VOLUME_TUPLES, _VOLUME_FIELDS),
                           "}\n")

    @writes("prepend_series_data", points="data", volume="volume")
    def prepend(self, points: Any, *, volume: Any = None) -> None:
        """Puts older points before the series' first one (prepend_series_data), and older
        volume bars before its volume's when given: points as for set(), bars as for
        set_volume(). The view stays where it is; points not older than the series' first
        are left out with a warning."""
        pieces = [*points_json(points, POINT_TUPLES, _FRAME_FIELDS[self.kind], f"series {self.id!r}").pieces]
        if volume is not None:
            pieces += [',"volume":', *points_json(volume, VOLUME_TUPLES, _VOLUME_FIELDS, f"volume of series {self.id!r}").pieces]
        self._app.send_raw(self._prefixes["prepend_series_data"], *pieces, "}\n")

    def on_history_needed(self, callback: Callable[[JSON], Any]) -> Callable[[JSON], Any]:
        """Calls `callback(data)` when the user scrolls near this series' first bar, and
        subscribes its chart to "history". `data`: chartId, seriesId and firstTime (UNIX
        seconds of the first bar). What the callback returns (points or a DataFrame, as for
        set()) is prepended; an empty result or None sends nothing, and Lumora asks again
        a minute later at the earliest. To send volume too, call prepend(points,
        volume=...) in the callback and return None. Usable as a decorator."""
        def for_this_series(data):
            if str(data.get("seriesId")) != str(self.id):
                return
            older = callback(data)
            if older is not None and len(older) > 0:
                self.prepend(older)

        self._app.on("history_needed", for_this_series)
        self.chart.subscribe(["history"])
        return callback

    # --- the series itself ---------------------------------------------------------------------
    @writes("update_series_options", options="options")
    def apply_options(self, **options: Any) -> None:
        """Changes toolkit options of the series (update_series_options), in snake_case."""
        known = SERIES_OPTIONS[self.kind] if self.kind else ANY_SERIES_OPTIONS
        self._send_command({"action": "update_series_options", **self._address(),
                            "options": toolkit_options(options, known, f"a {self.kind or ''} series")})

    @sends("remove_series")
    def remove(self) -> None:
        """Removes the series and its legend entry."""

    # --- markers ----------------------------------------------------------------------------------
    @sends("add_marker", time=("data.time", to_seconds), id="data.id")
    def add_marker(self, time: Time, *, position: str = "aboveBar", shape: str = "circle", color: Colour = "#2196F3",
                   text: Optional[str] = None, size: Optional[float] = None, id: JSON = None) -> None:
        """Adds a marker at a bar's time: position "aboveBar", "belowBar" or "inBar"; shape
        "circle", "square", "arrowUp" or "arrowDown"; `id` names it for update and removal."""

    @sends("add_markers_bulk", markers=("data", _timed))
    def set_markers(self, markers: Iterable[Mapping[str, Any]]) -> None:
        """Replaces this series' markers with a list of marker dicts (add_markers_bulk)."""

    @sends("update_marker", time=("data.time", to_seconds), id="data.id")
    def update_marker(self, marker_id: JSON, *, time: Optional[Time] = None, position: Optional[str] = None,
                      shape: Optional[str] = None, color: Optional[Colour] = None, text: Optional[str] = None,
                      size: Optional[float] = None, id: JSON = None) -> None:
        """Changes the given fields of the first marker with `marker_id`; `id` gives it a new one."""

    @sends("remove_marker")
    def remove_marker(self, marker_id: JSON) -> None:
        """Removes every marker with `marker_id`."""

    # --- price lines -------------------------------------------------------------------------------
    @sends("create_price_line")
    def price_line(self, line_id: JSON, price: float, *, color: Optional[Colour] = None,
                   line_width: Optional[float] = None, line_style: Union[int, str, None] = None,
                   line_visible: Optional[bool] = None, axis_label_visible: Optional[bool] = None,
                   title: Optional[str] = None, axis_label_color: Optional[Colour] = None,
                   axis_label_text_color: Optional[Colour] = None) -> None:
        """Draws a horizontal line at `price` (create_price_line); `line_id` names it across all
        charts. `line_style` is 0 to 4 or "solid", "dotted", "dashed", "large_dashed", "sparse_dotted"."""

    @sends("update_price_line")
    def update_price_line(self, line_id: JSON, *, price: Optional[float] = None, color: Optional[Colour] = None,
                          line_width: Optional[float] = None, line_style: Union[int, str, None] = None,
                          line_visible: Optional[bool] = None, axis_label_visible: Optional[bool] = None,
                          title: Optional[str] = None, axis_label_color: Optional[Colour] = None,
                          axis_label_text_color: Optional[Colour] = None) -> None:
        """Changes the given options of a price line."""

    @sends("remove_price_line")
    def remove_price_line(self, line_id: JSON) -> None:
        """Removes a price line."""

    # --- drawings in place of the series' own line -----------------------------------------------
    @sends("create_segmented_line", points=("data", _timed))
    def segmented_line(self, points: Iterable[Mapping[str, Any]], *, color: Optional[Colour] = None,
                       width: Optional[float] = None) -> None:
        """Draws a line whose segments each take the colour of their later point, in place of
        this series' own line: points are dicts of time, value and an optional color."""

    @sends("create_segmented_band", points=("data", _timed))
    def segmented_band(self, points: Iterable[Mapping[str, Any]], *, color: Optional[Colour] = None,
                       opacity: Optional[float] = None) -> None:
        """Draws a band between top and bottom, coloured per segment: dicts of time, top,
        bottom and an optional color."""

