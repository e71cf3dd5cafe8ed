#!/usr/bin/env python3
"""A back-test replayed bar by bar: an SMA-cross strategy trades the CSV's candles, each
trade marked on its bar and the open trade's entry kept as a price line.

    PYTHONPATH=python python3 examples/backtest_replay.py [candles.csv] [--delay 0.05]

The first 100 bars load at once, then one bar every `--delay` seconds. The window stays
open until you close it.
"""
import argparse
import time
from pathlib import Path

import pandas as pd

import lumora

FAST, SLOW = 10, 30
WARM_UP = 100


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", nargs="?", default=Path(__file__).with_name("candles.csv"))
    parser.add_argument("--delay", type=float, default=0.05, help="seconds between replayed bars")
    args = parser.parse_args(argv)
    bars = pd.read_csv(args.csv, index_col="time", parse_dates=True)
    fast, slow = bars.close.rolling(FAST).mean(), bars.close.rolling(SLOW).mean()
    # +1 where the fast average is above the slow one; a change of sign is a cross.
    side = (fast > slow).astype(int) * 2 - 1

    with lumora.Lumora(strict=True) as app:  # a refused command raises, naming it
        chart = app.chart(0)
        price = chart.candlestick("price", name="Replay")
        fast_line = chart.line("fast", name=f"SMA {FAST}", color="#f5a623")
        slow_line = chart.line("slow", name=f"SMA {SLOW}", color="#42a5f5")
        price.set(bars.iloc[:WARM_UP])
        fast_line.set(fast.iloc[:WARM_UP])
        slow_line.set(slow.iloc[:WARM_UP])

        entry, profit, entry_line_drawn = None, 0.0, False
        for k in range(WARM_UP, len(bars)):
            bar, when = bars.iloc[k], bars.index[k]
            price.update(bar)  # a DataFrame row: its name is its time
            fast_line.update((when, fast.iloc[k]))
            slow_line.update((when, slow.iloc[k]))
            if side.iloc[k] != side.iloc[k - 1]:
                buy = side.iloc[k] > 0
                if entry is not None:  # the cross closes the open trade and opens the opposite one
                    profit += (bar.close - entry) * (-1 if buy else 1)
                entry = bar.close
                price.add_marker(when, position="belowBar" if buy else "aboveBar",
                                 shape="arrowUp" if buy else "arrowDown", color="#26a69a" if buy else "#ef5350",
                                 text=f"{'BUY' if buy else 'SELL'} {bar.close:.2f}")
                if entry_line_drawn:
                    price.update_price_line("entry", price=bar.close)
                else:
                    price.price_line("entry", bar.close, title="entry", color="#b0b0b0", line_style="dashed")
                    entry_line_drawn = True
            time.sleep(args.delay)
        app.notify(f"Replay done: P/L {profit:+.2f} per unit", "success" if profit > 0 else "warning")
        app.wait_idle()  # everything sent is drawn (and, being strict, was accepted)
        print(f"replayed {len(bars) - WARM_UP} bars, P/L {profit:+.2f}; close the window to end", flush=True)


if __name__ == "__main__":
    main()
