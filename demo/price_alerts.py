"""Price alerts from the user's horizontal lines: the demo hears each horizontal line
drawn, moved or removed on its chart and, when a bar closes through one, marks that bar
and says so. The demo also draws one alert line of its own, which the user can drag.
"""

from annotations import closed, price_text

ALERT_COLOUR = "#ffca28"
OWN_LINE_ID = "alert-level"
OWN_LINE_STYLE = {"color": ALERT_COLOUR, "width": 1, "line_style": "dashed"}
OWN_LINE_DISTANCE = 0.004  # the demo's own alert line lies this fraction above the last close


class PriceAlerts:
    """The alert levels of one chart by drawing id, checked against each closed bar."""

    def __init__(self, chart, series_id):
        self.chart = chart
        self.series = chart.series(series_id)
        self.levels = {}  # drawing id -> price

    def setup(self, bars):
        """Draws the demo's own alert line a little above the last close."""
        level = round(bars[-1].close * (1 + OWN_LINE_DISTANCE), 4)
        self.chart.drawing(OWN_LINE_ID, kind="horizontal", points=[(bars[-1].time, level)], style=OWN_LINE_STYLE)
        self.levels[OWN_LINE_ID] = level

    def heard(self, data):
        """A drawing record of this chart: horizontal lines become, move or stop being alerts."""
        if data.get("kind") != "horizontal" or data.get("chartId") != self.chart.id:
            return
        if data.get("event") == "removed":
            self.levels.pop(data.get("id"), None)
        elif data.get("points"):
            self.levels[data["id"]] = data["points"][0]["price"]

    def bar_closed(self, bars):
        """Marks the last closed bar at each level it closed through, and gives the texts to
        show, one per level crossed."""
        done = closed(bars)
        if len(done) < 2:
            return []
        before, bar = done[-2].close, done[-1]
        texts = []
        for drawing_id, level in sorted(self.levels.items()):
            up = before < level <= bar.close
            if not (up or before > level >= bar.close):
                continue
            self.series.add_marker(id="alert-%s-%d" % (drawing_id, bar.time), time=bar.time,
                                   position="aboveBar" if up else "belowBar", shape="circle",
                                   color=ALERT_COLOUR, text="alert %s" % price_text(level))
            texts.append("Price alert: %s closed %s %s" % (self.chart.id, "above" if up else "below",
                                                           price_text(level)))
        return texts
