"""Every command of the protocol through its method: the keyword arguments and the line they become."""
import datetime
import unittest

from . import fake

UTC = datetime.timezone.utc
T0 = 1704447000

# (call, the command it must write). One row per command of the protocol.
TABLE = [
    (lambda a: a.layout("2x2"), {"action": "set_layout", "layout": "2x2"}),
    (lambda a: a.notify("Filled", "success", duration=5000, text_color="#fff"),
     {"action": "show_notification", "data": {"message": "Filled", "type": "success", "duration": 5000,
                                              "text_color": "#fff"}}),
    (lambda a: a.notify("hi"), {"action": "show_notification", "data": {"message": "hi", "type": "info"}}),
    (lambda a: a.hide_loading(), {"action": "hide_loading"}),
    (lambda a: a.set_tooltip(False), {"action": "set_tooltip", "data": {"enabled": False}}),
    (lambda a: a.set_timezone("UTC"), {"action": "set_timezone", "data": {"timezone": "UTC"}}),
    (lambda a: a.set_sync(True), {"action": "set_sync", "data": {"enabled": True}}),
    (lambda a: a.set_legend_visibility(0), {"action": "set_legend_visibility", "data": {"visible": False}}),
    (lambda a: a.remove_all_markers(), {"action": "remove_all_markers"}),
    (lambda a: a.remove_all_boxes(), {"action": "remove_all_boxes"}),
    (lambda a: a.remove_all_positions(), {"action": "remove_all_positions"}),
    (lambda a: a.remove_all_line_tools(), {"action": "remove_all_line_tools"}),
    (lambda a: a.register_indicator("rsi", params={"length": 14}, schema={"length": {"type": "int", "default": 14}},
                                    owner_id=7, ind_type="RSI"),
     {"action": "register_indicator_metadata", "indicator": "rsi",
      "data": {"params": {"length": 14}, "schema": {"length": {"type": "int", "default": 14}}, "owner_id": 7,
               "ind_type": "RSI"}}),
    (lambda a: a.update_indicator("rsi", {"length": 21}),
     {"action": "update_indicator", "indicator": "rsi", "params": {"length": 21}}),
    (lambda a: a.open_indicator_settings("rsi"), {"action": "open_indicator_settings", "indicator": "rsi"}),
    (lambda a: a.set_trading_visibility(True), {"action": "set_trading_visibility", "data": {"visible": True}}),
    (lambda a: a.update_positions([{"side": "buy", "qty": 1, "entry": 10, "price": 11, "pnl": 1}]),
     {"action": "update_positions", "data": [{"side": "buy", "qty": 1, "entry": 10, "price": 11, "pnl": 1}]}),
    (lambda a: a.update_history(({"side": "sell", "qty": 2, "entry": 5, "exit": 4, "pnl": 2},)),
     {"action": "update_history", "data": [{"side": "sell", "qty": 2, "entry": 5, "exit": 4, "pnl": 2}]}),
    (lambda a: a.update_trend({"M15": "up", "H1": "down"}), {"action": "update_trend", "data": {"M15": "up", "H1": "down"}}),
    (lambda a: a.set_trend_info_visibility(False), {"action": "set_trend_info_visibility", "data": {"visible": False}}),
    (lambda a: a.send({"action": "anything", "x": [1]}), {"action": "anything", "x": [1]}),
    # A chart.
    (lambda a: a.chart(1).candlestick("btc", name="BTC/USD", up_color="#26a69a", border_visible=False,
                                      price_format={"min_move": 0.5}),
     {"action": "create_candlestick_series", "chartId": "chart-1", "id": "btc", "name": "BTC/USD",
      "options": {"upColor": "#26a69a", "borderVisible": False, "priceFormat": {"minMove": 0.5}}}),
    (lambda a: a.chart(0).line("rsi-line", name="RSI", indicator="rsi", human_name="RSI", indicator_type_name="RSI",
                               indicator_params={"length": 14}, indicator_metadata={}, owner_id=7, ind_type="RSI",
                               extra={"k": 1}, color="#7e57c2", priceScaleId="pane_rsi"),
     {"action": "create_line_series", "chartId": "chart-0", "id": "rsi-line", "name": "RSI", "indicator": "rsi",
      "humanName": "RSI", "indicatorTypeName": "RSI", "indicatorParams": {"length": 14}, "indicatorMetadata": {},
      "owner_id": 7, "ind_type": "RSI", "extra": {"k": 1},
      "options": {"color": "#7e57c2", "priceScaleId": "pane_rsi"}}),
    (lambda a: a.chart("chart-2").area("eq", top_color="#0f0"),
     {"action": "create_area_series", "chartId": "chart-2", "id": "eq", "options": {"topColor": "#0f0"}}),
    (lambda a: a.chart(3).histogram("vol"), {"action": "create_histogram_series", "chartId": "chart-3", "id": "vol",
                                            "options": {}}),
    (lambda a: a.chart(0).clear_all_series(), {"action": "clear_all_series", "chartId": "chart-0"}),
    (lambda a: a.chart(0).remove_indicator("rsi"), {"action": "remove_indicator", "chartId": "chart-0",
                                                    "indicator": "rsi"}),
    (lambda a: a.chart(0).configure(time_scale={"bar_spacing": 6}, layout={"textColor": "#fff"}),
     {"action": "configure_chart", "chartId": "chart-0",
      "data": {"timeScale": {"barSpacing": 6}, "layout": {"textColor": "#fff"}}}),
    (lambda a: a.chart(0).configure_price_scale("volume", scale_margins=(0.8, 0)),
     {"action": "configure_price_scale", "chartId": "chart-0",
      "data": {"scaleId": "volume", "scaleMargins": {"top": 0.8, "bottom": 0}}}),
    (lambda a: a.chart(0).configure_price_scale(mode="logarithmic", auto_scale=False, invert_scale=True),
     {"action": "configure_price_scale", "chartId": "chart-0",
      "data": {"scaleId": "right", "mode": 1, "autoScale": False, "invertScale": True}}),
    (lambda a: a.chart(0).fit_content(), {"action": "fit_content", "chartId": "chart-0"}),
    (lambda a: a.chart(0).set_visible_range(datetime.datetime(2024, 1, 5, 9, 30, tzinfo=UTC), T0 + 600),
     {"action": "set_visible_range", "chartId": "chart-0", "data": {"from": T0, "to": T0 + 600}}),
    (lambda a: a.chart(0).set_crosshair_mode("magnet"), {"action": "set_crosshair_mode", "chartId": "chart-0",
                                                         "data": {"mode": 1}}),
    (lambda a: a.chart(0).watermark("BTC", color="#333", font_size=40, horz_align="left", vert_align="top"),
     {"action": "set_watermark", "chartId": "chart-0",
      "data": {"text": "BTC", "color": "#333", "fontSize": 40, "horzAlign": "left", "vertAlign": "top"}}),
    (lambda a: a.chart(2).take_screenshot("a.png"), {"action": "take_screenshot", "chartId": "chart-2",
                                                     "filename": "a.png"}),
    (lambda a: a.chart(0).box("b1", start_time=T0, end_time=datetime.datetime(2024, 1, 5, 9, 40, tzinfo=UTC),
                              top_price=110, bottom_price=100, color="rgba(0,0,255,0.2)", border_color="#00f",
                              border_width=2, border_style="dashed", text="zone", text_color="#fff", visible=True),
     {"action": "create_box", "chartId": "chart-0", "id": "b1",
      "data": {"start_time": T0, "end_time": T0 + 600, "top_price": 110, "bottom_price": 100,
               "color": "rgba(0,0,255,0.2)", "border_color": "#00f", "border_width": 2, "border_style": "dashed",
               "text": "zone", "text_color": "#fff", "visible": True}}),
    (lambda a: a.chart(0).update_box("b1", visible=False, text=""),
     {"action": "update_box", "chartId": "chart-0", "id": "b1", "data": {"visible": False, "text": ""}}),
    (lambda a: a.chart(0).remove_box("b1"), {"action": "remove_box", "chartId": "chart-0", "id": "b1"}),
    (lambda a: a.chart(0).position("p1", type="long", entry_price=100, tp_price=110, sl_price=95, start_time=T0,
                                   quantity=2),
     {"action": "create_position", "chartId": "chart-0", "id": "p1",
      "data": {"type": "long", "entry_price": 100, "tp_price": 110, "sl_price": 95, "start_time": T0,
               "quantity": 2}}),
    (lambda a: a.chart(0).update_position("p1", sl_price=97),
     {"action": "update_position", "chartId": "chart-0", "id": "p1", "data": {"sl_price": 97}}),
    (lambda a: a.chart(0).remove_position("p1"), {"action": "remove_position", "chartId": "chart-0", "id": "p1"}),
    (lambda a: a.chart(0).line_tool("t1", type="fib", start_time=T0, start_price=90, end_time=T0 + 60,
                                    end_price=120, color="#ff0", width=1, style=2, text="fib", extended=True),
     {"action": "create_line_tool", "chartId": "chart-0", "id": "t1",
      "data": {"type": "fib", "start_time": T0, "start_price": 90, "end_time": T0 + 60, "end_price": 120,
               "color": "#ff0", "width": 1, "style": 2, "text": "fib", "extended": True}}),
    (lambda a: a.chart(0).update_line_tool("t1", visible=False),
     {"action": "update_line_tool", "chartId": "chart-0", "id": "t1", "data": {"visible": False}}),
    (lambda a: a.chart(0).remove_line_tool("t1"), {"action": "remove_line_tool", "chartId": "chart-0", "id": "t1"}),
    # A series.
    (lambda a: a.chart(1).series("btc").set([(T0, 1, 2, 0.5, 1.5)]),
     {"action": "set_series_data", "chartId": "chart-1", "id": "btc",
      "data": [{"time": T0, "open": 1, "high": 2, "low": 0.5, "close": 1.5}]}),
    (lambda a: a.chart(1).series("btc").update({"time": T0, "open": 1, "high": 2.5, "low": 0.5, "close": 2}),
     {"action": "update_series_data", "chartId": "chart-1", "id": "btc",
      "data": {"time": T0, "open": 1, "high": 2.5, "low": 0.5, "close": 2}}),
    (lambda a: a.chart(1).series("btc").set_volume([{"time": T0, "volume": 10, "open": 1, "close": 2}]),
     {"action": "set_volume_data", "chartId": "chart-1", "id": "btc",
      "data": [{"time": T0, "volume": 10, "open": 1, "close": 2}]}),
    (lambda a: a.chart(1).series("btc").update_volume((T0, 12, 1, 0.5)),
     {"action": "update_volume_data", "chartId": "chart-1", "id": "btc",
      "data": {"time": T0, "volume": 12, "open": 1, "close": 0.5}}),
    (lambda a: a.chart(1).series("btc", "candlestick").apply_options(wick_visible=False),
     {"action": "update_series_options", "chartId": "chart-1", "id": "btc", "options": {"wickVisible": False}}),
    (lambda a: a.chart(1).series("btc").remove(), {"action": "remove_series", "chartId": "chart-1", "id": "btc"}),
    (lambda a: a.chart(0).series("s").add_marker(T0, position="belowBar", shape="arrowUp", color="#0f0", text="B",
                                                 size=2, id="m1"),
     {"action": "add_marker", "chartId": "chart-0", "id": "s",
      "data": {"time": T0, "position": "belowBar", "shape": "arrowUp", "color": "#0f0", "text": "B", "size": 2,
               "id": "m1"}}),
    (lambda a: a.chart(0).series("s").set_markers([{"time": datetime.datetime(2024, 1, 5, 9, 30, tzinfo=UTC),
                                                    "position": "inBar", "shape": "circle", "color": "#fff"}]),
     {"action": "add_markers_bulk", "chartId": "chart-0", "id": "s",
      "data": [{"time": T0, "position": "inBar", "shape": "circle", "color": "#fff"}]}),
    (lambda a: a.chart(0).series("s").update_marker("m1", text="S"),
     {"action": "update_marker", "chartId": "chart-0", "id": "s", "marker_id": "m1", "data": {"text": "S"}}),
    (lambda a: a.chart(0).series("s").remove_marker("m1"),
     {"action": "remove_marker", "chartId": "chart-0", "id": "s", "marker_id": "m1"}),
    (lambda a: a.chart(0).series("s").price_line("stop", 95.5, color="#f00", line_width=2, line_style=1,
                                                 axis_label_visible=True, title="SL"),
     {"action": "create_price_line", "chartId": "chart-0", "id": "s", "line_id": "stop",
      "options": {"price": 95.5, "color": "#f00", "lineWidth": 2, "lineStyle": 1, "axisLabelVisible": True,
                  "title": "SL"}}),
    (lambda a: a.chart(0).series("s").update_price_line("stop", price=96),
     {"action": "update_price_line", "chartId": "chart-0", "id": "s", "line_id": "stop", "options": {"price": 96}}),
    (lambda a: a.chart(0).series("s").remove_price_line("stop"),
     {"action": "remove_price_line", "chartId": "chart-0", "id": "s", "line_id": "stop"}),
    (lambda a: a.chart(0).series("s").segmented_line([{"time": T0, "value": 1, "color": "#f00"}], width=3),
     {"action": "create_segmented_line", "chartId": "chart-0", "id": "s", "options": {"width": 3},
      "data": [{"time": T0, "value": 1, "color": "#f00"}]}),
    (lambda a: a.chart(0).series("s").segmented_band([{"time": T0, "top": 2, "bottom": 1}], color="#abc",
                                                     opacity=0.3),
     {"action": "create_segmented_band", "chartId": "chart-0", "id": "s", "options": {"color": "#abc", "opacity": 0.3},
      "data": [{"time": T0, "top": 2, "bottom": 1}]}),
]

ACTIONS = {  # every action of the page's vocabulary, to keep the table complete
    "configure_chart", "set_layout", "create_line_series", "create_area_series", "create_candlestick_series",
    "create_histogram_series", "update_series_options", "remove_series", "clear_all_series", "set_series_data",
    "update_series_data", "set_volume_data", "update_volume_data", "fit_content", "set_visible_range",
    "set_watermark", "set_tooltip", "configure_price_scale", "set_crosshair_mode", "set_timezone",
    "take_screenshot", "set_sync", "add_marker", "add_markers_bulk", "remove_marker", "update_marker",
    "remove_all_markers", "create_price_line", "update_price_line", "remove_price_line", "create_box", "update_box",
    "remove_box", "remove_all_boxes", "create_position", "update_position", "remove_position",
    "remove_all_positions", "create_line_tool", "update_line_tool", "remove_line_tool", "remove_all_line_tools",
    "create_segmented_line", "create_segmented_band", "register_indicator_metadata", "remove_indicator",
    "update_indicator", "open_indicator_settings", "set_legend_visibility", "hide_loading", "show_notification",
    "update_positions", "update_history", "set_trading_visibility", "update_trend", "set_trend_info_visibility",
}


class CommandTableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.app = fake.start()

    @classmethod
    def tearDownClass(cls):
        cls.app.terminate()

    def test_every_method_writes_its_command(self):
        self.assertEqual(len(ACTIONS), 56)
        self.assertLessEqual(ACTIONS, {command["action"] for _, command in TABLE})
        got = fake.received(self.app, lambda app: [call(app) for call, _ in TABLE])
        self.assertEqual(got, [command for _, command in TABLE])

    def test_unknown_keywords_are_refused_before_anything_is_written(self):
        chart = self.app.chart(0)
        refused = [
            lambda: chart.candlestick("c", up_colour="#fff"),       # misspelt toolkit option
            lambda: chart.line("l", up_color="#fff"),               # an option of another series kind
            lambda: chart.series("c", "line").apply_options(wick_visible=True),
            lambda: chart.series("c").apply_options(nonsense=1),
            lambda: chart.configure(time_axis={}),
            lambda: chart.box("b", start_time=1, top_price=1, bottom_price=0, colour="red"),
            lambda: chart.series("c").add_marker(1, label="x"),
            lambda: chart.series("c").price_line("p", 1, width=2),
            lambda: self.app.notify("x", colour="red"),
            lambda: chart.watermark("x", size=3),
        ]
        for call in refused:
            with self.subTest(call=call), self.assertRaises(TypeError):
                call()
        self.assertEqual(fake.received(self.app, lambda app: None), [])

    def test_bad_addresses_and_values_are_refused(self):
        with self.assertRaises(ValueError):
            self.app.chart(4)
        with self.assertRaises(ValueError):
            self.app.chart(0).series("s", "bar")
        with self.assertRaises(TypeError):
            self.app.send({"no": "action"})
        with self.assertRaises(ValueError):
            self.app.send({"action": "x", "value": float("nan")})  # not JSON; the page would refuse the line
        self.assertEqual(fake.received(self.app, lambda app: None), [])


if __name__ == "__main__":
    unittest.main()
