#!/usr/bin/env python3
"""Live paper trading: a random-walk market streams into the chart, BUY and SELL in the
execution panel open positions at the last price, and the positions panel follows their
P/L until a take-profit or stop-loss closes them into the History tab.

    PYTHONPATH=python python3 examples/paper_trading.py

Close the window to end.
"""
import random
import threading
import time

import lumora

BAR_SECONDS = 60
TICKS_PER_SECOND = 5


class Book:
    """The open positions and the closed trades, shared by the feed and the callbacks."""

    def __init__(self):
        self.lock = threading.Lock()
        self.open, self.closed = [], []

    def fill(self, order, price):
        with self.lock:
            self.open.append({"side": order["side"], "qty": order["qty"] or 1, "entry": price,
                              "tp": order["tp"], "sl": order["sl"]})

    def mark(self, price):
        """The open rows at `price` and whether a level closed one into the history."""
        with self.lock:
            rows, still_open, closed_any = [], [], False
            for position in self.open:
                sign = 1 if position["side"] == "buy" else -1
                pnl = round((price - position["entry"]) * sign * position["qty"], 2)
                tp, sl = position["tp"], position["sl"]
                if (tp and (price - tp) * sign >= 0) or (sl and (sl - price) * sign >= 0):
                    self.closed.append({"side": position["side"], "qty": position["qty"],
                                        "entry": position["entry"], "exit": price, "pnl": pnl})
                    closed_any = True
                else:
                    still_open.append(position)
                    rows.append({**position, "price": price, "pnl": pnl})
            self.open = still_open
            return rows, closed_any


def main():
    book = Book()
    last = {"price": 100.0}
    with lumora.Lumora(strict=True) as app:  # a refused command raises, naming it
        price = app.chart(0).candlestick("paper", name="PAPER/USD")
        now = int(time.time()) // BAR_SECONDS * BAR_SECONDS
        walk, history = 100.0, []
        for k in range(300, 0, -1):
            open_ = walk
            walk += random.gauss(0, 0.3)
            history.append({"time": now - k * BAR_SECONDS, "open": open_, "close": walk,
                            "high": max(open_, walk) + 0.1, "low": min(open_, walk) - 0.1})
        price.set(history)
        app.set_trading_visibility(True)

        def on_trade(order):  # BUY or SELL pressed: {"side", "qty", "tp", "sl"}
            book.fill(order, last["price"])
            app.notify(f"Filled {order['side'].upper()} {order['qty']} at {last['price']:.2f}", "info")
            print(f"filled {order['side']} {order['qty']} at {last['price']:.2f}", flush=True)

        app.on("trade", on_trade)
        print("streaming; press BUY or SELL, close the window to end", flush=True)
        bar = {"time": now, "open": walk, "high": walk, "low": walk, "close": walk}
        while app.process.poll() is None:
            tick = round(bar["close"] + random.gauss(0, 0.05), 2)
            if int(time.time()) >= bar["time"] + BAR_SECONDS:  # a new bar opens at the tick
                bar = {"time": bar["time"] + BAR_SECONDS, "open": tick, "high": tick, "low": tick, "close": tick}
            bar.update(high=max(bar["high"], tick), low=min(bar["low"], tick), close=tick)
            last["price"] = tick
            try:
                price.update(bar)
                rows, closed_any = book.mark(tick)
                app.update_positions(rows)
                if closed_any:
                    app.update_history(book.closed)
            except lumora.LumoraError:  # the window was closed meanwhile
                break
            time.sleep(1 / TICKS_PER_SECOND)


if __name__ == "__main__":
    main()
