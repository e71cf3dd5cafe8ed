#!/usr/bin/env python3
"""Soak: ten minutes of four streaming charts, to see memory and latency stay flat.

Four charts of a 2x2 layout, each a candlestick series with volume and an SMA line,
streaming 200 updates a second each (a candle, its volume bar and its SMA point per
update); every minute each chart reloads 5,000 bars, and every 20 s the layout changes.
Every 30 s it samples the resident memory of Lumora and of its web process, and the
probe's latency: the time from writing an echo command to the page's answer, behind
everything written before it. Not part of any test suite; run it by hand:

    python3 bench/soak.py                 # ten minutes
    python3 bench/soak.py --minutes 2     # shorter
Writes the table to bench/results/soak.txt (--out to change, --out - for none).
"""

import argparse
import datetime
import os
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]

# The throughput benchmark's helpers; importing it also puts this checkout's client library
# on the path.
from throughput import compact, descendants, machine, process_name, read_status_kb  # noqa: E402
import lumora  # noqa: E402

CHARTS = 4
UPDATES_PER_SECOND = 200
TICK_SECONDS = 0.05
RELOAD_BARS = 5000
RELOAD_EVERY = 60
LAYOUT_EVERY = 20
SAMPLE_EVERY = 30
SMA_LENGTH = 20
BAR_SECONDS = 60
LAYOUTS = ["single", "2x1", "1x2", "1p2", "2x2"]



class Market:
    """One chart's random walk: bars, their volume and a simple moving average."""

    def __init__(self, index, start):
        self.chart = f"chart-{index}"
        self.sid = f"m{index}"
        self.sma = f"m{index}-sma"
        self.price = 100.0 + 25 * index
        self.seed = index * 7919 + 1
        self.start = start
        self.bars = []

    def noise(self):
        self.seed = (self.seed * 1103515245 + 12345) % 2**31
        return self.seed / 2**31 - 0.5

    def history(self, count):
        self.bars = []
        first = self.start - count * BAR_SECONDS
        for n in range(count):
            self.bars.append(self.bar(first + n * BAR_SECONDS))
        return self.bars

    def bar(self, at):
        open_ = self.price
        close = max(1.0, open_ + self.noise() * 2)
        self.price = close
        return {"time": at, "open": open_, "high": max(open_, close) + abs(self.noise()), "low": min(open_, close) - abs(self.noise()),
                "close": close, "volume": int(1000 + 1000 * abs(self.noise()))}

    def sma_at(self, index):
        window = self.bars[max(0, index - SMA_LENGTH + 1):index + 1]
        return sum(b["close"] for b in window) / len(window)

    def setup_lines(self):
        return [compact({"action": "create_candlestick_series", "chartId": self.chart, "id": self.sid, "name": self.sid,
                         "options": {"upColor": "#26a69a", "downColor": "#ef5350"}}),
                compact({"action": "create_line_series", "chartId": self.chart, "id": self.sma, "name": "SMA",
                         "indicator": self.sma, "indicatorTypeName": "SMA", "indicatorParams": {"length": SMA_LENGTH},
                         "options": {"color": "#f0b90b", "lineWidth": 1}})]

    def reload_lines(self):
        bars = self.history(RELOAD_BARS)
        return [compact({"action": "set_series_data", "chartId": self.chart, "id": self.sid, "data": bars}),
                compact({"action": "set_volume_data", "chartId": self.chart, "id": self.sid, "data": bars}),
                compact({"action": "set_series_data", "chartId": self.chart, "id": self.sma,
                         "data": [{"time": b["time"], "value": self.sma_at(i)} for i, b in enumerate(bars)]})]

    def update_lines(self, new_bar):
        last = self.bars[-1]
        if new_bar:
            self.bars.append(self.bar(last["time"] + BAR_SECONDS))
        else:
            close = max(1.0, last["close"] + self.noise() * 0.5)
            last.update(close=close, high=max(last["high"], close), low=min(last["low"], close),
                        volume=last["volume"] + 10)
        bar = self.bars[-1]
        return [compact({"action": "update_series_data", "chartId": self.chart, "id": self.sid, "data": bar}),
                compact({"action": "update_volume_data", "chartId": self.chart, "id": self.sid, "data": bar}),
                compact({"action": "update_series_data", "chartId": self.chart, "id": self.sma,
                         "data": {"time": bar["time"], "value": self.sma_at(len(self.bars) - 1)}})]


def resident_mb(pid):
    kb = read_status_kb(pid, "VmRSS")
    return None if kb is None else kb / 1024


def web_processes(pid):
    return [p for p in descendants(pid) if "WebProcess" in process_name(p)]


def soak(minutes, display):
    samples = []
    with lumora.Lumora(display=display, capture_stderr=True) as app:
        try:
            markets = [Market(i, int(time.time()) // BAR_SECONDS * BAR_SECONDS) for i in range(CHARTS)]
            app.layout("2x2")
            for market in markets:
                app.send_raw("\n".join(market.setup_lines() + market.reload_lines()) + "\n")
            app.wait_idle(120)
            start = time.monotonic()
            end = start + minutes * 60
            next_tick, next_reload, next_layout, next_sample = start, start + RELOAD_EVERY, start + LAYOUT_EVERY, start
            ticks, layout = 0, 0
            per_tick = round(UPDATES_PER_SECOND * TICK_SECONDS)
            while time.monotonic() < end:
                now = time.monotonic()
                if now >= next_sample:
                    probe_start = time.monotonic()
                    app.wait_idle(120)
                    latency = time.monotonic() - probe_start
                    web = [resident_mb(p) for p in web_processes(app.process.pid)]
                    samples.append((now - start, resident_mb(app.process.pid), max(w for w in web if w) if web else None,
                                    latency))
                    print(f"{samples[-1][0]:6.0f} s  host {samples[-1][1]:.0f} MB  web {samples[-1][2] or 0:.0f} MB  "
                          f"probe {latency:.3f} s", file=sys.stderr)
                    next_sample += SAMPLE_EVERY
                    continue
                lines = []
                if now >= next_reload:
                    for market in markets:
                        lines += market.reload_lines()
                    next_reload += RELOAD_EVERY
                if now >= next_layout:
                    layout = (layout + 1) % len(LAYOUTS)
                    lines.append(compact({"action": "set_layout", "layout": LAYOUTS[layout]}))
                    next_layout += LAYOUT_EVERY
                for _ in range(per_tick):
                    ticks += 1
                    for market in markets:
                        lines += market.update_lines(new_bar=ticks % 100 == 0)
                app.send_raw("\n".join(lines) + "\n")
                next_tick += TICK_SECONDS
                time.sleep(max(0.0, next_tick - time.monotonic()))
            probe_start = time.monotonic()
            app.wait_idle(120)
            web = [resident_mb(p) for p in web_processes(app.process.pid)]
            samples.append((time.monotonic() - start, resident_mb(app.process.pid),
                            max(w for w in web if w) if web else None, time.monotonic() - probe_start))
            return samples, ticks
        finally:
            app.terminate()


def report(samples, ticks, minutes, out):
    lines = [f"Lumora soak, {datetime.datetime.now():%Y-%m-%d %H:%M}, {minutes:g} minutes",
             machine(), f"load average at the end {os.getloadavg()[0]:.1f}", "",
             f"{'time s':>7} {'host MB':>8} {'web MB':>7} {'probe s':>8}", "-" * 34]
    for at, host, web, latency in samples:
        lines.append(f"{at:>7.0f} {host or 0:>8.0f} {web or 0:>7.0f} {latency:>8.3f}")
    hosts = [s[1] for s in samples if s[1]]
    webs = [s[2] for s in samples if s[2]]
    latencies = [s[3] for s in samples]
    lines += ["", f"host {min(hosts):.0f}-{max(hosts):.0f} MB, web process {min(webs):.0f}-{max(webs):.0f} MB, "
                  f"probe latency at most {max(latencies):.3f} s; {ticks * CHARTS} updates sent.",
              f"Four charts of a 2x2 layout, each a candlestick series with volume and a {SMA_LENGTH}-bar SMA, "
              f"{UPDATES_PER_SECOND} updates/s each",
              f"(candle, volume bar and SMA point per update); {RELOAD_BARS:,} bars reloaded per chart every "
              f"{RELOAD_EVERY} s; the layout changes every {LAYOUT_EVERY} s.",
              "host / web: resident memory (VmRSS) of Lumora and of its web process; probe: echo round trip "
              "behind everything sent before it."]
    text = "\n".join(lines) + "\n"
    print(text)
    if out != "-":
        Path(out).write_text(text)



def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--out", default=str(REPO / "bench" / "results" / "soak.txt"))
    args = parser.parse_args()
    with lumora.display_if_needed() as display:
        samples, ticks = soak(args.minutes, display)
    report(samples, ticks, args.minutes, args.out)


if __name__ == "__main__":
    main()
