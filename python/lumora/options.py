"""The chart toolkit's option names, and keyword arguments turned into them.

Keyword arguments are written in snake_case (up_color) and sent in the toolkit's
camelCase (upColor); the keys of nested dicts are converted the same way, and names
already in camelCase pass unchanged. A name that the toolkit does not know for that
kind of object is refused with TypeError before anything is sent.
"""

_SERIES_COMMON = {
    "lastValueVisible", "title", "priceScaleId", "visible", "priceLineVisible", "priceLineSource",
    "priceLineWidth", "priceLineColor", "priceLineStyle", "priceFormat", "baseLineVisible",
    "baseLineColor", "baseLineWidth", "baseLineStyle",
}
_LINE_LOOK = {
    "lineStyle", "lineWidth", "lineType", "lineVisible", "pointMarkersVisible", "pointMarkersRadius",
    "crosshairMarkerVisible", "crosshairMarkerRadius", "crosshairMarkerBorderColor",
    "crosshairMarkerBackgroundColor", "crosshairMarkerBorderWidth", "lastPriceAnimation",
}
SERIES_OPTIONS = {
    "line": frozenset(_SERIES_COMMON | _LINE_LOOK | {"color"}),
    "area": frozenset(_SERIES_COMMON | _LINE_LOOK | {
        "topColor", "bottomColor", "relativeGradient", "invertFilledArea", "lineColor"}),
    "candlestick": frozenset(_SERIES_COMMON | {
        "upColor", "downColor", "wickVisible", "borderVisible", "borderColor", "borderUpColor",
        "borderDownColor", "wickColor", "wickUpColor", "wickDownColor"}),
    "histogram": frozenset(_SERIES_COMMON | {"color", "base"}),
}
ANY_SERIES_OPTIONS = frozenset().union(*SERIES_OPTIONS.values())

CHART_OPTIONS = frozenset({
    "width", "height", "autoSize", "layout", "leftPriceScale", "rightPriceScale", "overlayPriceScales",
    "timeScale", "crosshair", "grid", "handleScroll", "handleScale", "kineticScroll", "trackingMode",
    "localization",
})


def camel(name):
    """up_color -> upColor; a name without underscores is returned as it is."""
    head, *rest = name.split("_")
    return head + "".join(part[:1].upper() + part[1:] for part in rest)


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
