"""What a load tells the window besides its points: the time zone of its times, and
whether the time axis shows times of day."""
import logging
import unittest

from . import fake

try:
    import pandas
except ImportError:
    pandas = None

T0 = 1704447000
DAY = 86400


def minute_bars(n=3):
    return [{"time": T0 + 60 * k, "value": float(k)} for k in range(n)]


def actions(commands):
    return [(c["action"], c.get("data") if c["action"] != "set_series_data" else c["id"]) for c in commands]


class TimeAxisTest(unittest.TestCase):
    def setUp(self):
        self.app = fake.start()
        self.addCleanup(self.app.terminate)

    def test_bars_less_than_a_day_apart_ask_once_for_times_of_day_unless_the_caller_chose(self):
        daily = [{"time": T0 + DAY * k, "value": 1.0} for k in (0, 1, 4, 5)]
        times_of_day = ("configure_chart", {"timeScale": {"timeVisible": True}})

        def calls(app):
            app.chart(0).line("daily").set(daily)
            app.chart(0).line("a").set(minute_bars())
            app.chart(0).line("b").set(minute_bars())
            app.chart(1).configure(time_scale={"time_visible": False})
            app.chart(1).line("c").set(minute_bars())
            app.chart(2).line("d").set([])

        commands = [c for c in fake.received(self.app, calls) if not c["action"].startswith("create_")]
        self.assertEqual(actions(commands), [
            ("set_series_data", "daily"), times_of_day, ("set_series_data", "a"), ("set_series_data", "b"),
            ("configure_chart", {"timeScale": {"timeVisible": False}}), ("set_series_data", "c"),
            ("set_series_data", "d")])


@unittest.skipIf(pandas is None, "pandas is not installed; the DataFrame path is optional and not tested here")
class TimeZoneTest(unittest.TestCase):
    def setUp(self):
        self.app = fake.start()
        self.addCleanup(self.app.terminate)
        # Daily bars: the time axis is left alone, so only the zone's commands remain.
        self.index = pandas.to_datetime([T0 + DAY * k for k in range(3)], unit="s")

    def frame(self, zone=None):
        index = self.index if zone is None else self.index.tz_localize(zone)
        return pandas.DataFrame({"close": [1.0, 2.0, 3.0]}, index=index)

    def loads(self, calls):
        with self.assertLogs("lumora", logging.INFO) as logs:
            logging.getLogger("lumora").info("start")
            commands = [c for c in fake.received(self.app, calls) if not c["action"].startswith("create_")]
        return actions(commands), [record.getMessage() for record in logs.records[1:]]

    def test_the_labels_take_the_zone_of_the_first_times_given_with_one(self):
        got, said = self.loads(lambda app: [app.chart(0).line("btc").set(self.frame("America/New_York")),
                                            app.chart(1).line("eth").set(self.frame("Europe/Berlin")),
                                            app.chart(1).line("sol").set(self.frame())])
        self.assertEqual(got, [("set_timezone", {"timezone": "America/New_York"}), ("set_series_data", "btc"),
                               ("set_series_data", "eth"), ("set_series_data", "sol")])
        self.assertEqual(said, ["time labels in America/New_York, the zone of the times of series 'btc' "
                                "(set_timezone chooses another)"])

    def test_a_zone_the_controller_chose_stays(self):
        got, said = self.loads(lambda app: [app.set_timezone("UTC"),
                                            app.chart(0).line("btc").set(self.frame("America/New_York"))])
        self.assertEqual(got, [("set_timezone", {"timezone": "UTC"}), ("set_series_data", "btc")])
        self.assertEqual(said, [])

    def test_naive_times_beside_zoned_ones_are_named_once(self):
        _, said = self.loads(lambda app: [app.set_timezone("UTC"),
                                          app.chart(0).line("sma").set(self.frame()),
                                          app.chart(0).line("btc").set(self.frame("America/New_York")),
                                          app.chart(0).line("rsi").set(self.frame())])
        self.assertEqual(said, [
            "the times of series 'sma' are naive, which count as UTC, and those of series 'btc' are in "
            "America/New_York: the same wall-clock times are drawn hours apart; give them their zone "
            "(index.tz_localize('America/New_York'))"])
        _, said = self.loads(lambda app: app.chart(1).line("utc").set(self.frame("UTC")))
        self.assertEqual(said, [])


if __name__ == "__main__":
    unittest.main()
