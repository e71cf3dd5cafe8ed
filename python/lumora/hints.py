"""Names for the types of the client's arguments, for type checkers and readers."""

import datetime
from typing import Any, Mapping, Sequence, Union

# UNIX seconds, or a datetime (naive ones count as UTC) or a date, which the client turns
# into seconds.
Time = Union[int, float, datetime.datetime, datetime.date]
# An id of a series, drawing or indicator: Lumora compares ids as text.
Id = Union[str, int]
# A CSS colour: "#26a69a", "rgba(38, 166, 154, 0.5)", ...
Colour = str
# A point of a series: a dict of the toolkit's point fields, or a tuple (time, value) or
# (time, open, high, low, close).
Point = Union[Mapping[str, Any], Sequence[Any]]
JSON = Any
