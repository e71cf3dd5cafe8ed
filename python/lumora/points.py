"""Bars and points as JSON text, fast enough for a million candles.

A point is a dict of the toolkit's point fields, a tuple of them in a fixed order, or
(for whole lists) a row of a pandas DataFrame. Times are UNIX seconds; datetime and
date objects are converted (naive ones count as UTC). A NaN value becomes null: the
page drops such points from lines and areas. An infinite value is refused.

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

import datetime
import itertools
import json
import math
import operator

# Fields whose values are numbers; a point made only of these takes the fast path.
NUMERIC_FIELDS = frozenset(("time", "open", "high", "low", "close", "value", "volume"))
_NUMBER_TYPES = frozenset((int, float))
_NUMBER_OR_NONE_TYPES = frozenset((int, float, type(None)))
_COMPACT = json.JSONEncoder(separators=(",", ":"), allow_nan=False, check_circular=False).encode
_LENIENT = json.JSONEncoder(separators=(",", ":"), check_circular=False).encode
_formats = {}  # field names -> "%"-format of one point
_SAMPLE_SIZE = 10_000  # values of a DataFrame column looked at to choose how to write it
_SLICE = 1000  # points written into one text


def point_json(point, tuple_fields):
    """JSON text of one point; `tuple_fields` maps a tuple's length to its field names."""
    if type(point) is dict:
        keys, values = tuple(point), tuple(point.values())
    elif isinstance(point, (tuple, list)):
        keys, values = _fields_of(len(point), tuple_fields), tuple(point)
    else:
        raise TypeError(f"a point is a dict or a tuple, not {type(point).__name__}")
    pattern = _formats.get(keys) or _format_for(keys)
    if pattern and _NUMBER_TYPES.issuperset(map(type, values)) and math.isfinite(sum(values)):
        return pattern % values
    return _COMPACT(_clean_point(dict(zip(keys, values))))


def points_json(points, tuple_fields, frame_fields=None):
    """JSON text of a list of points (dicts or tuples), or of a pandas DataFrame, as a
    list of texts that joined make the array.

    `frame_fields` are the columns a DataFrame is read for, besides the time; None
    takes those of open, high, low, close and value that it has.
    """
    if _is_data_frame(points):
        return _frame_json(points, frame_fields)
    if not isinstance(points, (list, tuple)):
        points = list(points)
    if not points:
        return ["[]"]
    first = points[0]
    if isinstance(first, dict):
        return _array(_dicts_json(points[start:start + _SLICE]) for start in range(0, len(points), _SLICE))
    if isinstance(first, (tuple, list)):
        lengths = set(map(len, points))
        if len(lengths) != 1:
            raise ValueError(f"tuples of different lengths {sorted(lengths)} in one list of points")
        keys = _fields_of(lengths.pop(), tuple_fields)
        rows = points if isinstance(first, tuple) else list(map(tuple, points))
        pieces = _rows_json(rows, keys)
        if pieces is not None:
            return pieces
        return _array(_COMPACT([_clean_point(dict(zip(keys, row))) for row in rows[start:start + _SLICE]])[1:-1]
                      for start in range(0, len(rows), _SLICE))
    raise TypeError(f"points are dicts or tuples, not {type(first).__name__}")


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


def _frame_json(frame, fields):
    """A DataFrame with a DatetimeIndex or a time column, read column by column."""
    import pandas  # only reached with a DataFrame in hand, so pandas is there

    columns = {str(name).lower(): name for name in frame.columns}
    if "time" in columns:
        times = _seconds_of(frame[columns["time"]], pandas)
    elif isinstance(frame.index, pandas.DatetimeIndex) or str(frame.index.name).lower() == "time":
        times = _seconds_of(frame.index.to_series(index=None), pandas)
    else:
        raise ValueError("a DataFrame of points needs a DatetimeIndex or a column named time")
    if fields is None:
        fields = [f for f in ("open", "high", "low", "close", "value") if f in columns]
    else:
        fields = [f for f in fields if f in columns] or _fallback_fields(fields, columns)
    if not fields:
        raise ValueError(f"the DataFrame has none of the columns {sorted(NUMERIC_FIELDS - {'time'})}")
    values, placeholders = [], ["%r"]
    for field in fields:
        column = frame[columns[field]]
        if not pandas.api.types.is_numeric_dtype(column) or pandas.api.types.is_bool_dtype(column):
            raise TypeError(f"column {columns[field]!r} holds {column.dtype}, not numbers")
        column_values, placeholder = _column_values(column, pandas)
        values.append(column_values)
        placeholders.append(placeholder)
    keys = ("time", *fields)
    return _rows_json(list(zip(times, *values)), keys, checked=True, placeholders=placeholders)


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


def _fallback_fields(fields, columns):
    # A line, area or histogram loaded from candles: the page reads close as the value.
    return ["close"] if list(fields) == ["value"] and "close" in columns else []


def _seconds_of(series, pandas):
    if pandas.api.types.is_datetime64_any_dtype(series):
        if getattr(series.dt, "tz", None) is not None:
            series = series.dt.tz_convert("UTC").dt.tz_localize(None)
        if series.isna().any():
            raise ValueError("a missing time among the points")
        return series.values.astype("datetime64[s]").astype("int64").tolist()
    if not pandas.api.types.is_numeric_dtype(series):
        raise TypeError(f"times are datetimes or UNIX seconds, not {series.dtype}")
    return series.tolist()
