"""One series of a chart: its data, its options and what is drawn on it."""

import json

from .options import ANY_SERIES_OPTIONS, SERIES_OPTIONS, camel_keys, present, toolkit_options
from .points import point_json, points_json, to_seconds

# The fields of a point given as a tuple, by its length.
POINT_TUPLES = {2: ("time", "value"), 5: ("time", "open", "high", "low", "close")}
VOLUME_TUPLES = {4: ("time", "volume", "open", "close")}
_FRAME_FIELDS = {"candlestick": ("open", "high", "low", "close"), "line": ("value",), "area": ("value",),
                 "histogram": ("value",), None: None}


class Series:
    """Commands addressed to one series. Made by Chart.candlestick/line/area/histogram or Chart.series."""

    def __init__(self, chart, series_id, kind=None):
        if kind not in _FRAME_FIELDS:
            raise ValueError(f"a series kind is line, area, candlestick or histogram, not {kind!r}")
        self.chart = chart
        self.id = series_id
        self.kind = kind
        self._app = chart.app
        address = json.dumps({"chartId": chart.id, "id": series_id}, separators=(",", ":"))[1:-1]
        # Data travels as text made by points.py, spliced after these prefixes.
        self._set_prefix = '{"action":"set_series_data",' + address + ',"data":'
        self._update_prefix = '{"action":"update_series_data",' + address + ',"data":'
        self._volume_prefix = '{"action":"set_volume_data",' + address + ',"data":'
        self._volume_update_prefix = '{"action":"update_volume_data",' + address + ',"data":'

    def __repr__(self):
        return f"Series({self.chart.id!r}, {self.id!r}, {self.kind!r})"

    def _send(self, action, **fields):
        self._app.send({"action": action, "chartId": self.chart.id, "id": self.id, **fields})

    # --- data ---------------------------------------------------------------------------------
    def set(self, points):
        """Replaces all data (set_series_data), in ascending time.

        `points`: a list of dicts ({"time": ..., "open": ..., ...} or {"time": ..., "value": ...}),
        a list of tuples (time, value) or (time, open, high, low, close), or a pandas
        DataFrame with a DatetimeIndex or a time column and the columns open, high, low,
        close (candlesticks) or value (else close). Times in UNIX seconds or datetimes.
        """
        self._app._write(self._set_prefix, *points_json(points, POINT_TUPLES, _FRAME_FIELDS[self.kind]), "}\n")

    def update(self, point):
        """Streams one point (update_series_data): a later time adds a bar, the same time revises the last."""
        self._app._write(self._update_prefix, point_json(point, POINT_TUPLES), "}\n")

    def set_volume(self, bars):
        """Replaces the volume histogram under this series (set_volume_data): dicts of time,
        volume, open and close (the colour follows close against open), tuples in that
        order, or a DataFrame with those columns."""
        self._app._write(self._volume_prefix, *points_json(bars, VOLUME_TUPLES, ("volume", "open", "close")), "}\n")

    def update_volume(self, bar):
        """Streams one volume bar (update_volume_data)."""
        self._app._write(self._volume_update_prefix, point_json(bar, VOLUME_TUPLES), "}\n")

    # --- the series itself ---------------------------------------------------------------------
    def apply_options(self, **options):
        """Changes toolkit options of the series (update_series_options), in snake_case."""
        known = SERIES_OPTIONS[self.kind] if self.kind else ANY_SERIES_OPTIONS
        self._send("update_series_options", options=toolkit_options(options, known, f"a {self.kind or ''} series"))

    def remove(self):
        """Removes the series and its legend entry."""
        self._send("remove_series")

    # --- markers ----------------------------------------------------------------------------------
    def add_marker(self, time, *, position="aboveBar", shape="circle", color="#2196F3", text=None, size=None,
                   id=None):
        """Adds a marker at a bar's time: position "aboveBar", "belowBar" or "inBar"; shape
        "circle", "square", "arrowUp" or "arrowDown"; `id` names it for update and removal."""
        self._send("add_marker", data=present(time=to_seconds(time), position=position, shape=shape, color=color,
                                              text=text, size=size, id=id))

    def set_markers(self, markers):
        """Replaces this series' markers with a list of marker dicts (add_markers_bulk)."""
        self._send("add_markers_bulk", data=[{**m, "time": to_seconds(m["time"])} if "time" in m else m
                                             for m in markers])

    def update_marker(self, marker_id, *, time=None, position=None, shape=None, color=None, text=None, size=None):
        """Changes the given fields of the first marker with `marker_id`."""
        self._send("update_marker", marker_id=marker_id, data=present(
            time=to_seconds(time), position=position, shape=shape, color=color, text=text, size=size))

    def remove_marker(self, marker_id):
        """Removes every marker with `marker_id`."""
        self._send("remove_marker", marker_id=marker_id)

    # --- price lines -------------------------------------------------------------------------------
    def price_line(self, line_id, price, *, color=None, line_width=None, line_style=None, line_visible=None,
                   axis_label_visible=None, title=None, axis_label_color=None, axis_label_text_color=None):
        """Draws a horizontal line at `price` (create_price_line); `line_id` names it across all charts."""
        self._send("create_price_line", line_id=line_id, options=camel_keys(present(
            price=price, color=color, line_width=line_width, line_style=line_style, line_visible=line_visible,
            axis_label_visible=axis_label_visible, title=title, axis_label_color=axis_label_color,
            axis_label_text_color=axis_label_text_color)))

    def update_price_line(self, line_id, *, price=None, color=None, line_width=None, line_style=None,
                          line_visible=None, axis_label_visible=None, title=None, axis_label_color=None,
                          axis_label_text_color=None):
        """Changes the given options of a price line."""
        self._send("update_price_line", line_id=line_id, options=camel_keys(present(
            price=price, color=color, line_width=line_width, line_style=line_style, line_visible=line_visible,
            axis_label_visible=axis_label_visible, title=title, axis_label_color=axis_label_color,
            axis_label_text_color=axis_label_text_color)))

    def remove_price_line(self, line_id):
        self._send("remove_price_line", line_id=line_id)

    # --- drawings in place of the series' own line -----------------------------------------------
    def segmented_line(self, points, *, color=None, width=None):
        """Draws a line whose segments each take the colour of their later point, in place of
        this series' own line: points are dicts of time, value and an optional color."""
        self._send("create_segmented_line", options=present(color=color, width=width), data=_timed(points))

    def segmented_band(self, points, *, color=None, opacity=None):
        """Draws a band between top and bottom, coloured per segment: dicts of time, top,
        bottom and an optional color."""
        self._send("create_segmented_band", options=present(color=color, opacity=opacity), data=_timed(points))


def _timed(points):
    return [{**p, "time": to_seconds(p["time"])} if "time" in p else p for p in points]
