"""What the demo's analysis draws over the candles: a box over the range of the last
complete trading session, the trade planned at the strategy's latest signal (a position
tool that moves to each new signal), a trend line through the two latest swing lows,
and on one chart a Fibonacci retracement over the swing in view.

Each drawing draws through the client's Chart it is given; the controller calls it in
its own order. The drawings are made from closed bars (all but the one being formed) and
made again when a bar closes.
"""

from annotations import closed, price_text
from signals import BUY, SmaCross

SESSION_SECONDS = 2 * 3600  # the demo's markets trade around the clock in two-hour sessions
SESSION_COLOUR, SESSION_BORDER = "rgba(41, 98, 255, 0.12)", "#2962ff"
RANGE_BARS = 20  # a plan's take-profit and stop-loss come from the range of this many bars
PLAN_BARS = 30  # a plan's zones run this many bars past its signal
# A plan's card sits left of its zones: zones that start at least this many bars before
# the newest keep the card off the newest candles (the card is about 40 bars wide as the
# demo first shows the charts).
CARD_CLEARANCE_BARS = 45
PLAN_BUDGET = 10_000  # a plan buys or sells this much worth
SWING_REACH = 5  # a swing low is the lowest bar within this many bars on either side
SWING_LOOKBACK = 240  # swings are looked for among the latest this many closed bars
TREND_COLOUR = "#ffca28"
FIB_COLOUR = "#ab47bc"


def session_start(time):
    return time - time % SESSION_SECONDS


def last_session(bars):
    """The bars of the last complete session among `bars`: a session is complete once a
    later bar exists. None when there is no complete session."""
    if not bars:
        return None
    current = session_start(bars[-1].time)
    end = len(bars)
    while end > 0 and session_start(bars[end - 1].time) == current:
        end -= 1
    if end == 0:
        return None
    start = end
    while start > 0 and session_start(bars[start - 1].time) == session_start(bars[end - 1].time):
        start -= 1
    return bars[start:end]


def interval(bars):
    return bars[1].time - bars[0].time if len(bars) > 1 else 60


class RedrawnOnClose:
    """A drawing made from the closed bars at set-up and made again when a bar closes;
    `draw(bars)` draws what changed."""

    def setup(self, bars):
        self.draw(bars)

    def bar_closed(self, bars):
        self.draw(bars)


class SessionBox(RedrawnOnClose):
    """The last complete session's high-to-low range, from its first bar to its last."""

    def __init__(self, chart):
        self.chart = chart
        self.box_id = chart.id + "-session"
        self.session = None  # time of the first bar of the session drawn

    def _fields(self, session):
        high, low = max(b.high for b in session), min(b.low for b in session)
        return {"start_time": session[0].time, "end_time": session[-1].time,
                "top_price": round(high, 4), "bottom_price": round(low, 4),
                "text": "Last session  H %s  L %s" % (price_text(high), price_text(low))}

    def draw(self, bars):
        session = last_session(closed(bars))
        if session is None or session[0].time == self.session:
            return
        first = self.session is None
        self.session = session[0].time
        fields = self._fields(session)
        if first:
            self.chart.box(self.box_id, color=SESSION_COLOUR, border_color=SESSION_BORDER, border_style="dashed",
                           text_color="#90caf9", **fields)
        else:
            self.chart.update_box(self.box_id, **fields)


def trade_plan(signal, recent):
    """A position tool's fields for a signal: the stop-loss a third of the recent bars'
    range against the trade, the take-profit two thirds with it (twice the risk)."""
    span = max(b.high for b in recent) - min(b.low for b in recent)
    long = signal.side == BUY
    direction = 1 if long else -1
    return {"type": "long" if long else "short", "entry_price": round(signal.price, 4),
            "tp_price": round(signal.price + direction * span * 2 / 3, 4),
            "sl_price": round(signal.price - direction * span / 3, 4),
            "quantity": max(1, round(PLAN_BUDGET / signal.price))}


class TradePlan:
    """The trade planned at the strategy's latest signal, as a position tool whose zones
    run from the signal (or from `card_clearance` bars before the newest bar, whichever is
    earlier) to PLAN_BARS bars past the signal (to the chart's right edge until those bars
    exist). Each new signal moves it: one plan a chart keeps the cards from covering each other."""

    def __init__(self, chart, strategy=None, card_clearance=CARD_CLEARANCE_BARS):
        self.chart = chart
        self.tool_id = chart.id + "-plan"
        self.strategy = strategy or SmaCross()
        self.card_clearance = card_clearance
        self.drawn = False

    def _draw(self, signal, bars):
        index = next(k for k, b in enumerate(bars) if b.time == signal.time)
        fields = trade_plan(signal, bars[max(0, index + 1 - RANGE_BARS):index + 1])
        start = bars[max(0, min(index, len(bars) - 1 - self.card_clearance))].time
        fields.update(start_time=start, end_time=signal.time + PLAN_BARS * interval(bars))
        if self.drawn:
            self.chart.update_position(self.tool_id, **fields)
        else:
            self.chart.position(self.tool_id, **fields)
        self.drawn = True

    def setup(self, bars):
        done = closed(bars)
        signals = self.strategy.history([b.time for b in done], [b.close for b in done])
        if signals:
            self._draw(signals[-1], done)

    def bar_closed(self, bars):
        done = closed(bars)
        signal = self.strategy.latest([b.time for b in done], [b.close for b in done])
        if signal is not None:
            self._draw(signal, done)


def swing_lows(bars, reach=SWING_REACH):
    """Indexes of the bars whose low is the lowest within `reach` bars on either side
    (the first of equal lows)."""
    out = []
    for k in range(reach, len(bars) - reach):
        low = bars[k].low
        if all(bars[j].low > low for j in range(k - reach, k)) and \
                all(bars[j].low >= low for j in range(k + 1, k + reach + 1)):
            out.append(k)
    return out


class SwingTrendLine(RedrawnOnClose):
    """A trend line through the two latest swing lows, labelled with its direction."""

    def __init__(self, chart):
        self.chart = chart
        self.tool_id = chart.id + "-swing-line"
        self.drawn = None  # the fields last sent

    def _fields(self, bars):
        done = closed(bars)[-SWING_LOOKBACK:]
        lows = swing_lows(done)
        if len(lows) < 2:
            return None
        first, second = done[lows[-2]], done[lows[-1]]
        rising = second.low > first.low
        return {"type": "trendline", "start_time": first.time, "start_price": round(first.low, 4),
                "end_time": second.time, "end_price": round(second.low, 4),
                "text": "Rising lows" if rising else "Falling lows", "color": TREND_COLOUR, "width": 2}

    def draw(self, bars):
        fields = self._fields(bars)
        if fields is None or fields == self.drawn:
            return
        draw = self.chart.line_tool if self.drawn is None else self.chart.update_line_tool
        self.drawn = fields
        draw(self.tool_id, **fields)


def swing_in_view(bars):
    """(start bar, end bar, start price, end price) of the move between the highest high
    and the lowest low of `bars`, oldest extreme first."""
    high = max(range(len(bars)), key=lambda k: bars[k].high)
    low = min(range(len(bars)), key=lambda k: bars[k].low)
    if high < low:
        return bars[high], bars[low], bars[high].high, bars[low].low
    return bars[low], bars[high], bars[low].low, bars[high].high


class SwingRetracement(RedrawnOnClose):
    """A Fibonacci retracement over the swing of the bars in view: level 0 at the swing's
    latest extreme, level 1 at where it began, reaching the chart's right edge."""

    def __init__(self, chart, bars_in_view):
        self.chart = chart
        self.tool_id = chart.id + "-swing-fib"
        self.bars_in_view = bars_in_view
        self.drawn = None

    def draw(self, bars):
        done = closed(bars)[-self.bars_in_view:]
        if len(done) < 2:
            return
        start, end, start_price, end_price = swing_in_view(done)
        fields = {"type": "fib", "start_time": end.time, "start_price": round(end_price, 4),
                  "end_time": start.time, "end_price": round(start_price, 4), "extended": True,
                  "color": FIB_COLOUR}
        if fields == self.drawn:
            return
        draw = self.chart.line_tool if self.drawn is None else self.chart.update_line_tool
        self.drawn = fields
        draw(self.tool_id, **fields)
