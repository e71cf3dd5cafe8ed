"""The client library against the real binary: what a controller script relies on."""

import logging
import queue
import unittest

import lumora
from tests.e2e.lumora_process import PATIENCE, Window, XServer, start

x = None
T0 = 1704447000


def setUpModule():
    global x
    x = XServer()


def tearDownModule():
    x.close()


class ClientTest(unittest.TestCase):
    def start(self):
        app, _ = start(x)
        self.addCleanup(app.terminate)
        return app

    def test_start_logs_and_wait_idle_returns_only_after_everything_sent_has_run(self):
        with self.assertLogs("lumora", level="DEBUG") as logs:
            app = self.start()
        self.assertIn(("lumora.quorvel_lib", logging.DEBUG), [(r.name, r.levelno) for r in logs.records])
        app.chart(0).candlestick("btc", name="BTC/USD").set([(T0 + 60 * i, 10, 12, 9, 11) for i in range(2000)])
        app.register_indicator("probe", ind_type="probe")
        with app.records("update_indicator") as echoes:
            for n in range(300):
                app.update_indicator("probe", {"n": n})
            app.wait_idle()
            # Every echo of the page is in before wait_idle returns: none is waited for here.
            self.assertEqual([echoes.get(timeout=0).data["params"]["n"] for _ in range(300)], list(range(300)))

    def test_indicator_round_trip_through_callbacks(self):
        app = self.start()
        heard = queue.SimpleQueue()
        app.on("update_indicator", lambda data: heard.put(("update", data)))
        app.on("remove_indicator", lambda data: heard.put(("remove", data)))
        chart = app.chart(0)
        chart.candlestick("btc").set([(T0 + 60 * i, 10, 12, 9, 11) for i in range(50)])
        chart.line("rsi-line", name="RSI", indicator="rsi", indicator_type_name="RSI", indicator_params={"length": 14},
                   owner_id="me", ind_type="RSI", color="#7e57c2", price_scale_id="pane_rsi")
        app.update_indicator("rsi", {"length": 21})
        chart.remove_indicator("rsi")
        self.assertEqual(heard.get(timeout=PATIENCE),
                         ("update", {"ind_type": "RSI", "indicator": "rsi", "owner_id": "me", "params": {"length": 21}}))
        self.assertEqual(heard.get(timeout=PATIENCE), ("remove", {"indicator": "rsi"}))

    def test_strict_mode_names_each_refused_command_by_its_input_line(self):
        app = self.start()
        chart = app.chart(0)
        chart.candlestick("btc")                                     # input line 1
        chart.series("btcc").set([(T0, 10, 12, 9, 11)])              # 2: a misspelt id
        chart.set_visible_range(T0, "soon")                          # 3: no time
        chart.series("btc").set([(T0, 10, 12, 9, 11)])               # 4
        with self.assertRaises(lumora.CommandError) as caught:
            app.wait_idle()
        self.assertEqual([(refusal.line, refusal.action, refusal.reason) for refusal in caught.exception.refusals], [
            (2, "set_series_data", 'unknown series "btcc"'),
            (3, "set_visible_range", 'data.to must be UNIX seconds, "yyyy-mm-dd" or {"year", "month", "day"}, got "soon"'),
        ])
        app.wait_idle()  # each refusal is raised once

    def test_closing_the_window_ends_the_process_cleanly(self):
        app = self.start()
        stream = app.records()
        Window(x, app.process.pid).close_by_button()
        self.assertEqual(app.wait(PATIENCE), 0)
        self.assertEqual([r.action for r in stream], [])  # the loop ends with the output
        with self.assertRaises(lumora.LumoraError):
            app.wait_idle(5)
        self.assertEqual(app.stderr_output, b"")


if __name__ == "__main__":
    unittest.main()
