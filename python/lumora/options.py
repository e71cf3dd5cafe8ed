"""The chart toolkit's option names, and keyword arguments turned into them.

Keyword arguments are written in snake_case (up_color) and sent in the toolkit's
camelCase (upColor); the keys of nested dicts are converted the same way, and names
already in camelCase pass unchanged. A name that the toolkit does not know for that
kind of object is refused with TypeError before anything is sent. The names are the
declaration's option sets.
"""

from .declaration import OPTION_SETS

SERIES_KINDS = ("line", "area", "candlestick", "histogram")
SERIES_OPTIONS = {kind: frozenset(OPTION_SETS[kind]) for kind in SERIES_KINDS}
ANY_SERIES_OPTIONS = frozenset(OPTION_SETS["any series"])


def camel(name):
    """up_color -> upColor; a name without underscores is returned as it is."""
    head, *rest = name.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest)


def snake(name):
    """upColor -> up_color: the keyword of a field."""
    return "".join(f"_{letter.lower()}" if letter.isupper() else letter for letter in name)


def camel_keys(value):
    """`value` with the keys of every dict in it turned into camelCase."""
    if isinstance(value, dict):
        return {camel(key) if isinstance(key, str) else key: camel_keys(item) for key, item in value.items()}
    if isinstance(value, (list, tuple)):
        return [camel_keys(item) for item in value]
    return value


def toolkit_options(given, known, what):
    """The toolkit options for keyword arguments `given`, each checked against `known`."""
    options = {}
    for name, value in given.items():
        key = camel(name)
        if key not in known:
            raise TypeError(f"{what} has no option {name!r}")
        options[key] = camel_keys(value)
    return options


def present(**fields):
    """The fields that were given: None means left out."""
    return {name: value for name, value in fields.items() if value is not None}
