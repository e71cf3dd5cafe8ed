"""Paper trading for the demo: the execution panel's trade requests open simulated
positions on one market at its last price; the positions follow the price as it
streams and close into the history when their take-profit or stop-loss is crossed.

Nothing here talks to Lumora: the controller shows `open_rows()` and `history_rows()`
with update_positions and update_history.
"""

import math


class TradeRefused(ValueError):
    """A trade request that cannot be filled; the message says why, for the user."""


class Position:
    __slots__ = ("side", "qty", "entry", "tp", "sl", "price")

    def __init__(self, side, qty, entry, tp, sl):
        self.side, self.qty, self.entry, self.tp, self.sl = side, qty, entry, tp, sl
        self.price = entry

    @property
    def pnl(self):
        move = self.price - self.entry
        return (move if self.side == "buy" else -move) * self.qty

    def hit_level(self):
        """"tp" or "sl" when the price has reached that level, else None."""
        up = self.side == "buy"
        if self.tp is not None and (self.price >= self.tp if up else self.price <= self.tp):
            return "tp"
        if self.sl is not None and (self.price <= self.sl if up else self.price >= self.sl):
            return "sl"
        return None

    def row(self):
        return {"side": self.side, "qty": self.qty, "entry": round(self.entry, 4), "price": round(self.price, 4),
                "tp": self.tp, "sl": self.sl, "pnl": round(self.pnl, 4)}


def _number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def _level(data, key):
    """A take-profit or stop-loss of a request: None when absent, empty or 0 (the panel's "-")."""
    value = data.get(key)
    if value is None or value == 0:
        return None
    if not _number(value) or value < 0:
        raise TradeRefused("%s must be a positive price" % key.upper())
    return float(value)


class PaperTrading:
    """Open positions and closed trades on one market (its `price` is the last price)."""

    def __init__(self, market):
        self.market = market
        self.positions = []
        self.trades = []  # closed, oldest first

    def open(self, data):
        """Opens the position a trade request asks for; raises TradeRefused."""
        if not isinstance(data, dict):
            raise TradeRefused("the request carries no order")
        side = data.get("side")
        if side not in ("buy", "sell"):
            raise TradeRefused("the side must be buy or sell")
        qty = data.get("qty")
        if not _number(qty) or qty <= 0:
            raise TradeRefused("the quantity must be a positive number")
        tp, sl = _level(data, "tp"), _level(data, "sl")
        price = self.market.price
        # A level on the wrong side of the price would close the position at once.
        above, below = ("TP", "SL") if side == "buy" else ("SL", "TP")
        high, low = (tp, sl) if side == "buy" else (sl, tp)
        if high is not None and high <= price:
            raise TradeRefused("%s of a %s must be above the price %.2f" % (above, side, price))
        if low is not None and low >= price:
            raise TradeRefused("%s of a %s must be below the price %.2f" % (below, side, price))
        position = Position(side, float(qty), price, tp, sl)
        self.positions.append(position)
        return position

    def mark(self):
        """Moves the open positions to the market's price and closes those whose level
        was reached; returns the closed ones as (position, "tp" or "sl")."""
        price = self.market.price
        closed, still_open = [], []
        for position in self.positions:
            position.price = price
            level = position.hit_level()
            if level:
                closed.append((position, level))
                self.trades.append(position)
            else:
                still_open.append(position)
        self.positions = still_open
        return closed

    def open_rows(self):
        return [position.row() for position in self.positions]

    def history_rows(self):
        return [{"side": p.side, "qty": p.qty, "entry": round(p.entry, 4), "exit": round(p.price, 4),
                 "pnl": round(p.pnl, 4)} for p in self.trades]
