#!/usr/bin/env python3
"""Candles from a CSV file to a chart with volume, two moving averages and an RSI pane.

    PYTHONPATH=python python3 examples/csv_chart.py [candles.csv]

The CSV has the columns time,open,high,low,close and optionally volume (the repository
ships examples/candles.csv). The window stays open until you close it.
"""
import sys
from pathlib import Path

import pandas as pd

import lumora


def rsi(close, length=14):
    change = close.diff()
    gain = change.clip(lower=0).ewm(alpha=1 / length, adjust=False).mean()
    loss = (-change.clip(upper=0)).ewm(alpha=1 / length, adjust=False).mean()
    return 100 - 100 / (1 + gain / loss)


def main(path):
    bars = pd.read_csv(path, index_col="time", parse_dates=True)  # naive times count as UTC
    with lumora.Lumora(strict=True) as app:  # a refused command raises, naming it
        chart = app.chart(0)
        price = chart.candlestick("price", name=Path(path).stem, up_color="#26a69a", down_color="#ef5350")
        price.set(bars)
        if "volume" in bars:
            price.set_volume(bars)
        # A pandas Series is a line: its index gives the times, its values the line's values.
        chart.line("sma-20", name="SMA 20", color="#f5a623").set(bars.close.rolling(20).mean())
        chart.line("ema-50", name="EMA 50", color="#42a5f5").set(bars.close.ewm(span=50).mean())
        # A price scale id starting with "pane_" puts the line in a pane of its own below the candles.
        chart.line("rsi", name="RSI 14", color="#7e57c2", price_scale_id="pane_rsi").set(rsi(bars.close))
        app.wait_idle()  # everything sent is drawn (and, being strict, was accepted)
        print(f"{len(bars)} candles from {path}; close the window to end", flush=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).with_name("candles.csv"))
