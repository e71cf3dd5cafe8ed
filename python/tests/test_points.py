"""Points and bars as the text of a command's data."""
import datetime
import json
import logging
import math
import unittest

from lumora import points as points_module
from lumora.points import point_json
from lumora.series import POINT_TUPLES, VOLUME_TUPLES

try:
    import pandas
except ImportError:
    pandas = None

UTC = datetime.timezone.utc


def points_json(*args):
    """The whole text of the pieces the library writes."""
    return "".join(points_module.points_json(*args).pieces)


T0 = 1704447000
CANDLE = {"time": T0, "open": 100.0, "high": 102, "low": 99.5, "close": 101.25}


class PointsTest(unittest.TestCase):
    def test_lists_of_points(self):
        nan = float("nan")
        cases = [  # points -> the data the page receives
            ([CANDLE, {**CANDLE, "time": T0 + 60}], [CANDLE, {**CANDLE, "time": T0 + 60}]),
            ([(T0, 100.0, 102, 99.5, 101.25)], [CANDLE]),
            ([[T0, 1.5], (T0 + 60, 2)], [{"time": T0, "value": 1.5}, {"time": T0 + 60, "value": 2}]),
            ([{"time": T0, "value": nan}, {"time": T0 + 60, "value": None}],
             [{"time": T0, "value": None}, {"time": T0 + 60, "value": None}]),
            ([(datetime.datetime(2024, 1, 5, 9, 30, tzinfo=UTC), 1.0)], [{"time": T0, "value": 1.0}]),
            ([(datetime.datetime(2024, 1, 5, 9, 30), 1.0)], [{"time": T0, "value": 1.0}]),  # naive is UTC
            ([(datetime.date(2024, 1, 5), 1.0)], [{"time": T0 - 34200, "value": 1.0}]),
            ([{"time": T0, "value": 3, "color": "#f00"}], [{"time": T0, "value": 3, "color": "#f00"}]),
            ([{"time": T0, "value": 1}, {"time": T0 + 60, "value": 2, "color": "red"}],  # keys differ
             [{"time": T0, "value": 1}, {"time": T0 + 60, "value": 2, "color": "red"}]),
            ([{"time": T0, "value": True}], [{"time": T0, "value": True}]),
            ((p for p in [{"time": T0, "value": 1e-7}]), [{"time": T0, "value": 1e-7}]),
            ([], []),
        ]
        for points, want in cases:
            with self.subTest(points=points):
                self.assertEqual(json.loads(points_json(points, POINT_TUPLES)), want)

    def test_one_point(self):
        cases = [
            (CANDLE, CANDLE),
            ((T0, 100.0, 102, 99.5, 101.25), CANDLE),
            ({"time": T0, "value": float("nan")}, {"time": T0, "value": None}),
            ({"time": datetime.datetime(2024, 1, 5, 9, 30, tzinfo=UTC), "value": 1}, {"time": T0, "value": 1}),
            ({"time": T0, "value": 1, "color": "#0f0"}, {"time": T0, "value": 1, "color": "#0f0"}),
        ]
        for point, want in cases:
            with self.subTest(point=point):
                self.assertEqual(json.loads(point_json(point, POINT_TUPLES)), want)
        self.assertEqual(json.loads(point_json((T0, 5, 1, 2), VOLUME_TUPLES)),
                         {"time": T0, "volume": 5, "open": 1, "close": 2})

    def test_what_cannot_be_sent_is_refused(self):
        inf = float("inf")
        for bad, error in [
            ([{"time": T0, "value": inf}], ValueError),
            ([(T0, -inf)], ValueError),
            ([(T0, 1, 2)], ValueError),                  # no tuple of three fields
            ([(T0, 1), (T0, 1, 2, 3, 4)], ValueError),   # mixed lengths
            ([3, 4], TypeError),
            ([{"time": T0, "value": object()}], TypeError),
        ]:
            with self.subTest(points=bad), self.assertRaises(error):
                points_json(bad, POINT_TUPLES)
        with self.assertRaises(ValueError):
            point_json({"time": T0, "value": inf}, POINT_TUPLES)
        with self.assertRaises(TypeError):
            point_json(5, POINT_TUPLES)

    def test_the_fast_text_reads_back_exactly(self):
        values = [0.1 + 0.2, 1e21, 123456789.123456789, -0.0, 5e-324, 2 ** 60]
        text = points_json([(T0 + i, v) for i, v in enumerate(values)], POINT_TUPLES)
        self.assertEqual([p["value"] for p in json.loads(text)], values)
        self.assertNotIn(" ", text)

    def test_long_lists_read_back_whole_across_slices(self):
        # A slice of plain numbers, then one that needs the slow path (NaN, a datetime):
        # every slice is joined into one array in order, none lost or bracketed twice.
        n = 2500
        dicts = [{"time": T0 + i, "value": float(i)} for i in range(n)]
        dicts[1700]["value"] = float("nan")
        dicts[2400]["time"] = datetime.datetime.fromtimestamp(T0 + 2400, UTC)
        tuples = [(T0 + i, float(i)) for i in range(n)]
        tuples[1200] = (T0 + 1200, None)
        want = [{"time": T0 + i, "value": float(i)} for i in range(n)]
        for points, missing in [(dicts, 1700), (tuples, 1200)]:
            with self.subTest(kind=type(points[0]).__name__):
                got = json.loads(points_json(points, POINT_TUPLES))
                self.assertEqual(got, [{**p, "value": None} if i == missing else p for i, p in enumerate(want)])
        with self.assertRaises(ValueError):
            points_json(tuples[:1999] + [(T0 + 1999, float("inf"))], POINT_TUPLES)


@unittest.skipIf(pandas is None, "pandas is not installed; the DataFrame path is optional and not tested here")
class DataFrameTest(unittest.TestCase):
    def frame(self, **columns):
        index = pandas.to_datetime([T0, T0 + 60], unit="s")
        return pandas.DataFrame(columns, index=index)

    def test_frames_and_series_of_points(self):
        candles = self.frame(Open=[1.0, 2.0], High=[3.0, 4.0], Low=[0.5, 1.0], Close=[2.0, float("nan")],
                             Volume=[10, 20])
        want_candles = [{"time": T0, "open": 1.0, "high": 3.0, "low": 0.5, "close": 2.0},
                        {"time": T0 + 60, "open": 2.0, "high": 4.0, "low": 1.0, "close": None}]
        values = [{"time": T0, "value": 1.5}, {"time": T0 + 60, "value": 2.5}]
        aware = self.frame(value=[1.5, 2.5]).tz_localize("UTC").tz_convert("Asia/Kolkata")
        dated = pandas.DataFrame({"Date": ["2024-01-05 09:30", "2024-01-05 09:31"], "Price": [1.5, 2.5]})
        cases = [  # frame or Series, columns read -> data
            (candles, ("open", "high", "low", "close"), want_candles),
            (candles, None, want_candles),
            (self.frame(o=[1.0, 2.0], h=[3.0, 4.0], l=[0.5, 1.0], c=[2.0, None]), ("open", "high", "low", "close"),
             want_candles),
            (candles, ("value",), [{"time": T0, "close": 2.0}, {"time": T0 + 60, "close": None}]),
            (candles, ("volume", "open", "close"),
             [{"time": T0, "volume": 10, "open": 1.0, "close": 2.0},
              {"time": T0 + 60, "volume": 20, "open": 2.0, "close": None}]),
            (self.frame(VOL=[10, 20]), ("volume", "open", "close"),
             [{"time": T0, "volume": 10}, {"time": T0 + 60, "volume": 20}]),
            (pandas.DataFrame({"time": [T0, T0 + 60], "value": [1.5, 2.5]}), ("value",), values),
            (aware, ("value",), values),
            (self.frame(price=[1.5, 2.5]), ("value",), values),
            (self.frame(sma_20=[1.5, 2.5]), ("value",), values),  # a line's only column
            (dated, ("value",), values),  # a time column of text, as read_csv leaves it
            (self.frame(close=[1.5, 2.5]).close, ("value",), values),  # a Series: its name is ignored
            (self.frame(v=[10, 20]).v, ("volume", "open", "close"),
             [{"time": T0, "volume": 10}, {"time": T0 + 60, "volume": 20}]),
        ]
        for points, fields, want in cases:
            with self.subTest(fields=fields, points=points.to_dict()):
                self.assertEqual(json.loads(points_json(points, POINT_TUPLES, fields)), want)

    def test_rows_out_of_order_or_repeated_are_put_in_order_with_one_warning(self):
        cases = [  # times in the frame -> times sent, with the values' order, and the warning
            ([T0, T0 + 60, T0 + 120], None),
            ([T0 + 120, T0 + 60, T0], "2 of 3 points out of time order were sorted"),
            ([T0, T0 + 60, T0 + 60, T0 + 120], "1 with a repeated time were merged, keeping the last of each"),
            ([T0 + 180, T0, T0 + 60, T0 + 120], "1 of 4 points out of time order were sorted"),
            ([T0 + 60, T0, T0 + 60], "1 of 3 points out of time order were sorted, "
                                     "1 with a repeated time were merged, keeping the last of each"),
        ]
        for times, warning in cases:
            frame = pandas.DataFrame({"value": [float(k) for k in range(len(times))]},
                                     index=pandas.to_datetime(times, unit="s"))
            # Each time keeps the value of its last row.
            want = [{"time": t, "value": float(max(k for k, u in enumerate(times) if u == t))} for t in sorted(set(times))]
            with self.subTest(times=times), self.assertLogs("lumora", "DEBUG") as logs:
                logging.getLogger("lumora").debug("start")
                self.assertEqual(json.loads(points_json(frame, POINT_TUPLES, ("value",), "series 'sma'")), want)
            self.assertEqual(logs.output[1:], [f"WARNING:lumora:series 'sma': {warning}"] if warning else [])

    def test_what_a_load_tells_of_its_times(self):
        minutes = pandas.to_datetime([T0 + 60 * k for k in range(5)], unit="s")
        days = pandas.to_datetime([T0 + 86400 * k for k in (0, 1, 4, 5, 6)], unit="s")
        cases = [  # points -> zone, spacing
            (pandas.DataFrame({"value": range(5)}, index=minutes), points_module.NAIVE, 60),
            (pandas.DataFrame({"value": range(5)}, index=minutes.tz_localize("America/New_York")),
             "America/New_York", 60),
            (pandas.Series(range(5), index=days.tz_localize("UTC")), "UTC", 86400),
            (pandas.DataFrame({"time": [T0, T0 + 5], "value": [1, 2]}), None, 5),
            ([{"time": T0 + 300}, {"time": T0}, {"time": T0 + 60}], None, 150),
            ([(datetime.datetime(2024, 1, 5), 1), (datetime.datetime(2024, 1, 6), 2)], None, 86400),
            ([(T0, 1)], None, None),
        ]
        for points, zone, spacing in cases:
            with self.subTest(points=points):
                encoded = points_module.points_json(points, POINT_TUPLES, ("value",))
                self.assertEqual((encoded.zone, encoded.spacing), (zone, spacing))

    def test_rows_as_single_points(self):
        frame = pandas.DataFrame({"Open": [1.0], "High": [3.0], "Low": [0.5], "Close": [2.0], "Volume": [7],
                                  "symbol": ["BTC"]}, index=pandas.to_datetime([T0], unit="s"))
        candle = {"time": T0, "open": 1.0, "high": 3.0, "low": 0.5, "close": 2.0}
        cases = [  # row, fields -> point
            (frame.iloc[-1], ("open", "high", "low", "close"), candle),
            (frame.iloc[-1], ("value",), {"time": T0, "close": 2.0}),
            (frame.iloc[-1], ("volume", "open", "close"), {"time": T0, "volume": 7, "open": 1.0, "close": 2.0}),
            (frame.reset_index(names="time").iloc[0], None, candle),  # the time as an entry
            (frame.Close.iloc[-1:], ("value",), {"time": T0, "value": 2.0}),  # a Series' last value
        ]
        for row, fields, want in cases:
            with self.subTest(row=row.to_dict(), fields=fields):
                self.assertEqual(json.loads(point_json(row, POINT_TUPLES, fields)), want)
        for row, fields in [(pandas.Series({"close": 1.0}), ("value",)),  # no time
                            (self.frame(close=[1.0, 2.0]).close, ("value",)),  # more than one point
                            (frame[["Open", "Close"]].iloc[-1], ("open", "high", "low", "close"))]:
            with self.subTest(row=row.to_dict()), self.assertRaises(ValueError):
                point_json(row, POINT_TUPLES, fields)

    def test_columns_that_repeat_their_values_are_written_the_same(self):
        nan, inf = float("nan"), float("inf")
        times = pandas.to_datetime([T0 + 60 * i for i in range(6)], unit="s")
        frame = pandas.DataFrame({"value": [1.5, 1.5, 2.0, 1.5, nan, 2.0]}, index=times)
        self.assertEqual([p["value"] for p in json.loads(points_json(frame, POINT_TUPLES, ("value",)))],
                         [1.5, 1.5, 2.0, 1.5, None, 2.0])
        with self.assertRaises(ValueError):
            points_json(pandas.DataFrame({"value": [inf] * 6}, index=times), POINT_TUPLES, ("value",))

    def test_frames_that_cannot_be_read(self):
        candles = ("open", "high", "low", "close")
        for points, fields, error in [
            (pandas.DataFrame({"value": [1.0]}), ("value",), ValueError),  # no time
            (self.frame(volume=[1.0, 2.0], sma=[1.0, 2.0]), ("value",), ValueError),  # which column?
            (self.frame(open=[1.0, 2.0], close=[1.0, 2.0]), candles, ValueError),  # candles without high, low
            (self.frame(close=[1.0, 2.0]).close, candles, TypeError),  # a Series is no candle
            (self.frame(value=["a", "b"]), ("value",), TypeError),
            (pandas.DataFrame({"time": ["soon", "later"], "value": [1, 2]}), ("value",), TypeError),
            (self.frame(value=[1.0, math.inf]), ("value",), ValueError),
        ]:
            with self.subTest(points=points.to_dict(), fields=fields), self.assertRaises(error):
                points_json(points, POINT_TUPLES, fields)
        with self.assertRaisesRegex(TypeError, r"\(time, value\)"):
            points_json(list(self.frame(value=[1.0, 2.0]).value), POINT_TUPLES, ("value",))


if __name__ == "__main__":
    unittest.main()
