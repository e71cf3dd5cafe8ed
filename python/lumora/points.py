"""Bars and points as JSON text, fast enough for a million candles.

A point is a dict of the toolkit's point fields, a tuple of them in a fixed order, or a
pandas row (a Series whose name is its time). Whole lists also come as a pandas
DataFrame (a DatetimeIndex or a time column) or a pandas Series (times as its index, the
line's values as its values). Column names are read without regard to case, with the
usual short forms (o, h, l, c, price, vol). Times are UNIX seconds; datetime and date
objects are converted (naive ones count as UTC). A NaN value becomes null: the page
drops such points from lines and areas. An infinite value is refused.

A pandas list is put in ascending time before it is sent, keeping the last of repeated
times, with one warning under the logger "lumora" that says how many points moved or
were merged: data APIs often deliver bars newest first, and overlapping downloads
repeat bars. The page would repair it too, but only after the text had crossed the pipe.

Lists of dicts go through json's C encoder, the fastest way to write them; a scan of
the text finds the NaN and infinite values it lets through. Tuples and DataFrame rows
of numbers are written with one %-format per point (json would write them as arrays),
and a scan of the text finds NaN, None and infinite values. Writing each number's
shortest decimal form is most of the cost either way.

A list is written a slice of points at a time and handed over as the slices' texts:
one text of tens of megabytes, and the many small strings it is joined from, take
fresh memory whose page faults cost as much as the formatting (measured:
bench/results/design_figures.txt).
"""

import collections
import datetime
import itertools
import json
import logging
import math
import operator
import re
import statistics

# Fields whose values are numbers; a point made only of these takes the fast path.
NUMERIC_FIELDS = frozenset(("time", "open", "high", "low", "close", "value", "volume"))
_NUMBER_TYPES = frozenset((int, float))
_NUMBER_OR_NONE_TYPES = frozenset((int, float, type(None)))
_COMPACT = json.JSONEncoder(separators=(",", ":"), allow_nan=False, check_circular=False).encode
_LENIENT = json.JSONEncoder(separators=(",", ":"), check_circular=False).encode
_formats = {}  # field names -> "%"-format of one point
_SAMPLE_SIZE = 10_000  # values of a DataFrame column looked at to choose how to write it
_SLICE = 1000  # points written into one text
_SPACING_SAMPLE = 1000  # times looked at to tell intraday bars from daily ones

# Column names as data libraries and CSV files spell them, and the field each one is.
_FIELD_ALIASES = {"o": "open", "h": "high", "l": "low", "c": "close", "price": "value", "vol": "volume"}
# Names of a column that holds the times, in the order they are looked for.
_TIME_NAMES = ("time", "timestamp", "datetime", "date")
_CANDLE_FIELDS = ("open", "high", "low", "close")
# `Encoded.zone` of times given as naive datetimes, which count as UTC.
NAIVE = "naive"
# An IANA zone name, as the page's date formatting takes it.
_ZONE_NAME = re.compile(r"^(UTC|[A-Z][A-Za-z_+-]*(/[A-Za-z0-9_+-]+)+)$")

logger = logging.getLogger("lumora")

Encoded = collections.namedtuple("Encoded", "pieces zone spacing")
Encoded.__doc__ = """A list of points as JSON text: `pieces` joined make the array. `zone`: the
IANA name of the zone of pandas times given with one, NAIVE for naive pandas times, else
None. `spacing`: the median step between the first points' times in seconds, None when
it cannot be told."""


def point_json(point, tuple_fields, row_fields=None):
    """JSON text of one point; `tuple_fields` maps a tuple's length to its field names.
    A pandas row is read for `row_fields` (as a DataFrame is: see points_json)."""
    if _is_pandas_series(point):
        point = _row_point(point, row_fields)
    if type(point) is dict:
        keys, values = tuple(point), tuple(point.values())
    elif isinstance(point, (tuple, list)):
        keys, values = _fields_of(len(point), tuple_fields), tuple(point)
    else:
        raise TypeError(f"a point is a dict, a tuple or a pandas row, not {type(point).__name__}")
    pattern = _formats.get(keys) or _format_for(keys)
    if pattern and _NUMBER_TYPES.issuperset(map(type, values)) and math.isfinite(sum(values)):
        return pattern % values
    return _COMPACT(_clean_point(dict(zip(keys, values))))


def points_json(points, tuple_fields, frame_fields=None, what="the points"):
    """The Encoded text of a list of points (dicts or tuples), or of a pandas DataFrame or
    Series.

    `frame_fields` are the columns a DataFrame is read for, besides the time, the first of
    them the one a Series gives; None takes those of open, high, low, close and value
    that it has. `what` names the points in the warning about their order.
    """
    if _is_pandas_series(points):
        points = _series_frame(points, frame_fields)
    if _is_data_frame(points):
        return _frame_json(points, frame_fields, what)
    if not isinstance(points, (list, tuple)):
        points = list(points)
    if not points:
        return Encoded(["[]"], None, None)
    first = points[0]
    if isinstance(first, dict):
        times = (point.get("time") for point in points[:_SPACING_SAMPLE] if isinstance(point, dict))
        return Encoded(_array(_dicts_json(points[start:start + _SLICE]) for start in range(0, len(points), _SLICE)),
                       None, _spacing(times))
    if isinstance(first, (tuple, list)):
        lengths = set(map(len, points))
        if len(lengths) != 1:
            raise ValueError(f"tuples of different lengths {sorted(lengths)} in one list of points")
        keys = _fields_of(lengths.pop(), tuple_fields)
        rows = points if isinstance(first, tuple) else list(map(tuple, points))
        spacing = _spacing(row[0] for row in rows[:_SPACING_SAMPLE])
        pieces = _rows_json(rows, keys)
        if pieces is None:
            pieces = _array(_COMPACT([_clean_point(dict(zip(keys, row))) for row in rows[start:start + _SLICE]])[1:-1]
                            for start in range(0, len(rows), _SLICE))
        return Encoded(pieces, None, spacing)
    raise TypeError(f"points are dicts, tuples, a pandas DataFrame or Series, not {type(first).__name__}s: "
                    "each value needs its time, as (time, value) or {'time': ..., 'value': ...}")


def _spacing(times):
    """The median step between distinct `times` (UNIX seconds or datetimes), in seconds;
    None with fewer than two."""
    seconds = sorted({value for value in map(to_seconds, times)
                      if isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)})
    if len(seconds) < 2:
        return None
    return statistics.median(b - a for a, b in zip(seconds, seconds[1:]))


def _dicts_json(points):
    """The points' texts without the brackets of their array."""
    try:
        text = _LENIENT(points)
    except (TypeError, ValueError):  # datetimes, numbers of array libraries, ...
        text = None
    # Written by the C encoder as NaN or Infinity, which JSON does not know.
    if text is None or "NaN" in text or "Infinity" in text:
        text = _COMPACT([_clean_point(point) for point in points])
    return text[1:-1]


def _array(slice_texts):
    """The pieces of one JSON array made of slices' texts without brackets."""
    pieces = ["["]
    for text in slice_texts:
        if len(pieces) > 1:
            pieces.append(",")
        pieces.append(text)
    pieces.append("]")
    return pieces


def to_seconds(value):
    """UNIX seconds of a datetime (naive counts as UTC) or a date; other values unchanged."""
    if isinstance(value, datetime.datetime):
        if value.tzinfo is None:
            value = value.replace(tzinfo=datetime.timezone.utc)
        seconds = value.timestamp()
        return int(seconds) if seconds.is_integer() else seconds
    if isinstance(value, datetime.date):
        return int(datetime.datetime(value.year, value.month, value.day, tzinfo=datetime.timezone.utc).timestamp())
    return value


def _fields_of(length, tuple_fields):
    try:
        return tuple_fields[length]
    except KeyError:
        wanted = " or ".join(f"{n} ({', '.join(f)})" for n, f in sorted(tuple_fields.items()))
        raise ValueError(f"a point tuple of {length} values; expected {wanted}") from None


def _format_for(keys, placeholders=None):
    if len(keys) < 2 or not NUMERIC_FIELDS.issuperset(keys):
        return None
    pattern = "{" + ",".join(f'"{key}":{mark}' for key, mark in zip(keys, placeholders or ["%r"] * len(keys))) + "}"
    if placeholders is None:
        _formats[keys] = pattern
    return pattern


def _rows_json(rows, keys, checked=False, placeholders=None):
    """The fast path: the array's pieces, or None when a value is not a plain number or
    None, or a field is unknown.

    `placeholders`: %r for a field given as numbers (the default), %s for one given as text."""
    pattern = _format_for(keys, placeholders) if placeholders else _formats.get(keys) or _format_for(keys)
    if pattern is None:
        return None
    if not checked and not _NUMBER_OR_NONE_TYPES.issuperset(map(type, itertools.chain.from_iterable(rows))):
        return None
    return _array(_checked_values(",".join(map(pattern.__mod__, rows[start:start + _SLICE])))
                  for start in range(0, len(rows), _SLICE))


def _checked_values(text):
    # Field names hold none of these words, so each one found is a value.
    if "inf" in text:
        raise ValueError("an infinite value among the points")
    if "nan" in text:
        text = text.replace("nan", "null")
    if "None" in text:
        text = text.replace("None", "null")
    return text


def _clean_point(point):
    if not isinstance(point, dict):
        raise TypeError(f"a point is a dict or a tuple, not {type(point).__name__}")
    return {key: _clean_value(key, value) for key, value in point.items()}


def _clean_value(key, value):
    if isinstance(value, bool) or value is None or isinstance(value, str):
        return value
    if isinstance(value, float):
        if math.isnan(value):
            return None
        if math.isinf(value):
            raise ValueError(f"an infinite value in field {key!r}")
        return float(value)
    if isinstance(value, int):
        return int(value)
    if isinstance(value, (datetime.date, datetime.datetime)):
        return to_seconds(value)
    if hasattr(value, "__index__"):  # integer scalars of array libraries
        return operator.index(value)
    if hasattr(value, "__float__") and not isinstance(value, (dict, list, tuple)):
        return _clean_value(key, float(value))
    return value  # lists, dicts and the like pass through as JSON


def _is_data_frame(value):
    return type(value).__name__ == "DataFrame" and hasattr(value, "columns") and hasattr(value, "index")


def _is_pandas_series(value):
    return type(value).__name__ == "Series" and hasattr(value, "index") and hasattr(value, "to_frame")


def _field_of(name):
    key = str(name).strip().lower()
    return _FIELD_ALIASES.get(key, key)


def _columns_by_field(names):
    """field -> column name; a column named as the field wins over one named by a short form."""
    columns = {}
    for name in names:
        if str(name).strip().lower() not in _FIELD_ALIASES:
            columns.setdefault(_field_of(name), name)
    for name in names:
        columns.setdefault(_field_of(name), name)
    return columns


def _series_frame(series, fields):
    """A Series of values as a one-column DataFrame: its index the times, its name ignored."""
    if fields is not None and len(fields) > 1 and fields[0] != "volume":
        raise TypeError("a candlestick series takes a DataFrame with open, high, low and close columns, "
                        "not a Series of single values")
    return series.to_frame(name=fields[0] if fields else "value")


def _row_point(row, fields):
    """A pandas row as a point dict: its time from a time entry, else its name (the row's
    index label in its DataFrame); its values those of `fields` (see _frame_json)."""
    import pandas  # only reached with a pandas row in hand

    if isinstance(row.index, pandas.DatetimeIndex):
        if len(row) != 1:
            raise ValueError(f"one point, not a Series of {len(row)} values: take its last as series.iloc[-1:]")
        return {"time": row.index[0], "value": row.iloc[0]}
    values = {}
    for name, value in row.items():
        values.setdefault(_field_of(name), value)
    time = next((values.pop(name) for name in _TIME_NAMES if name in values), row.name)
    if time is None:
        raise ValueError("a row without its time: a DataFrame's row (frame.iloc[-1]) carries it as its name, "
                         "or give a time entry")
    chosen = _chosen_fields(fields, {f: v for f, v in values.items() if f not in _TIME_NAMES}, list(row.index))
    return {"time": time, **{key: values[field] for key, field in chosen.items()}}


def _chosen_fields(fields, columns, names):
    """{point field: column field} to read for `fields` (None: those of open, high, low,
    close and value present) among the fields of `columns`. A line's value falls back to
    close (which the page reads as the value), then to the only column there is; a
    candle needs all four prices. `names` are the columns as given, for the errors."""
    if fields is None:
        chosen = [f for f in (*_CANDLE_FIELDS, "value") if f in columns]
    else:
        chosen = [f for f in fields if f in columns]
    if list(fields or ()) == ["value"] and not chosen:
        if "close" in columns:
            chosen = ["close"]
        elif len(columns) == 1:
            return {"value": next(iter(columns))}
    if tuple(fields or ()) == _CANDLE_FIELDS and 0 < len(chosen) < 4:
        missing = ", ".join(f for f in _CANDLE_FIELDS if f not in columns)
        raise ValueError(f"candles need open, high, low and close (or o, h, l, c): no {missing} among "
                         f"{sorted(map(str, names))}")
    if fields and fields[0] == "volume" and "volume" not in columns:
        chosen = []
    if not chosen:
        wanted = ", ".join(fields or (*_CANDLE_FIELDS, "value"))
        raise ValueError(f"none of the columns {wanted} (nor their short forms) among {sorted(map(str, names))}")
    return {field: field for field in chosen}


def _frame_json(frame, fields, what):
    """A DataFrame with a DatetimeIndex or a time column, read column by column, in
    ascending time without repeats."""
    import pandas  # only reached with a DataFrame in hand, so pandas is there

    columns = _columns_by_field(list(frame.columns))
    times, zone = _frame_times(frame, columns, pandas)
    chosen = _chosen_fields(fields, {f: c for f, c in columns.items() if f not in _TIME_NAMES},
                            list(frame.columns))
    order = _ascending_order(times, what)
    if order is not None:
        times, frame = times[order], frame.iloc[order]
    values, placeholders = [], ["%r"]
    for field in chosen.values():
        column = frame[columns[field]]
        if not pandas.api.types.is_numeric_dtype(column) or pandas.api.types.is_bool_dtype(column):
            raise TypeError(f"column {columns[field]!r} holds {column.dtype}, not numbers")
        column_values, placeholder = _column_values(column, pandas)
        values.append(column_values)
        placeholders.append(placeholder)
    keys = ("time", *chosen)  # the point fields
    pieces = _rows_json(list(zip(times.tolist(), *values)), keys, checked=True, placeholders=placeholders)
    return Encoded(pieces, zone, _spacing(times[:_SPACING_SAMPLE].tolist()))


def _frame_times(frame, columns, pandas):
    """The frame's times as an array of UNIX seconds, and their zone (see Encoded)."""
    if "time" in columns:
        times = frame[columns["time"]]
    elif isinstance(frame.index, pandas.DatetimeIndex):
        times = frame.index.to_series(index=None)
    elif any(name in columns for name in _TIME_NAMES):
        times = frame[next(columns[name] for name in _TIME_NAMES if name in columns)]
    elif _field_of(frame.index.name) in _TIME_NAMES:
        times = frame.index.to_series(index=None)
    else:
        raise ValueError("a DataFrame of points needs a DatetimeIndex or a time column (time, timestamp, datetime "
                         "or date): frame.set_index(pandas.to_datetime(frame['...'])) makes one")
    return _seconds_of(times, pandas)


def _ascending_order(times, what):
    """None when `times` ascend without repeats; else the row order that sorts them (stably)
    and keeps the last row of each time, said in one warning."""
    import numpy  # pandas' own dependency

    if len(times) < 2 or bool((numpy.diff(times) > 0).all()):
        return None
    order = numpy.argsort(times, kind="stable")
    # Points earlier than the one before them: one late bar at the front counts once.
    moved = int((numpy.diff(times) < 0).sum())
    ordered = times[order]
    last_of_each = numpy.append(ordered[1:] != ordered[:-1], True)
    merged = len(order) - int(last_of_each.sum())
    logger.warning("%s: %s", what, repair_text(len(order), moved, merged))
    return order[last_of_each]


def repair_text(count, moved, merged):
    """What putting `count` points in order did, as the page words it too."""
    done = []
    if moved:
        done.append(f"{moved} of {count} points out of time order were sorted")
    if merged:
        done.append(f"{merged} with a repeated time were merged, keeping the last of each")
    return ", ".join(done)


def _column_values(column, pandas):
    """A column's values for the rows and their placeholder.

    Prices on a tick grid repeat themselves. A column whose first values repeat is
    factorised: each distinct value is written once and the texts are taken by code in
    one array operation, about twice as fast as writing every value (measured on a
    million candles). A column of distinct values is handed over as numbers (%r)."""
    sample = column.iloc[:_SAMPLE_SIZE]
    if sample.nunique(dropna=False) * 2 > len(sample):
        return column.tolist(), "%r"
    import numpy  # pandas' own dependency

    codes, uniques = pandas.factorize(column)  # NaN gets the code -1
    texts = [repr(value) for value in uniques.tolist()]
    return numpy.array(texts + ["null"], dtype=object).take(codes).tolist(), "%s"


def _seconds_of(series, pandas):
    """UNIX seconds of datetimes (naive ones count as UTC), of dates given as text, or of
    numbers as they are; and their zone (see Encoded)."""
    if not pandas.api.types.is_datetime64_any_dtype(series) and not pandas.api.types.is_numeric_dtype(series):
        try:
            series = pandas.to_datetime(series)
        except (TypeError, ValueError):
            raise TypeError(f"times are datetimes, dates as text or UNIX seconds, not {series.dtype} "
                            f"such as {series.iloc[0]!r}") from None
    if series.isna().any():
        raise ValueError("a missing time among the points")
    if not pandas.api.types.is_datetime64_any_dtype(series):
        return series.to_numpy(), None
    tz = getattr(series.dt, "tz", None)
    if tz is None:
        zone = NAIVE
    else:
        zone = zone_name(tz)
        series = series.dt.tz_convert("UTC").dt.tz_localize(None)
    return series.values.astype("datetime64[s]").astype("int64"), zone


def zone_name(tz):
    """The IANA name of a time zone object of pytz, zoneinfo or dateutil; None for a zone
    without one (a fixed offset)."""
    for name in (getattr(tz, "key", None), getattr(tz, "zone", None), str(tz)):
        if isinstance(name, str) and _ZONE_NAME.match(name):
            return name
    return None
