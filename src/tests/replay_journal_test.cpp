/*
 * Tests ReplayJournal, which keeps the numbered lines sent to the page and trims them to what a
 * new page would need to reach the same state. take_line records a line under its number,
 * commit_through marks every line up to a number as delivered, and lines() returns the kept,
 * delivered lines in order. take_page_record folds in records the page sent back: it can remove
 * lines, and it can add lines numbered 0. A long line may first arrive as parts through take_part,
 * which become its head once take_line supplies the rest. The case table fixes which earlier lines
 * each later line stands for.
 */
#include "replay_journal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumora {
namespace {

// Lines numbered from 1, each delivered (committed) as it is sent.
struct Journal {
    ReplayJournal journal;
    // Line numbers start at 1, while lines built from page records carry 0.
    std::uint64_t next = 1;

    void send(const std::string& line) {
        // A taken line counts only once it is committed, so each send does both steps.
        journal.take_line(next, line);
        journal.commit_through(next++);
    }
    // The numbers of the lines the journal would replay, in order.
    std::vector<std::uint64_t> kept() const {
        std::vector<std::uint64_t> numbers;
        for (const JournalLine* line : journal.lines()) numbers.push_back(line->number);
        return numbers;
    }
};

// `more` is spliced in just before the closing brace, so it must begin with a comma. create("s")
// gives {"action":"create_line_series","chartId":"chart-0","id":"s","options":{}}.
std::string create(const std::string& id, const std::string& chart = "chart-0", const std::string& more = "") {
    return R"({"action":"create_line_series","chartId":")" + chart + R"(","id":")" + id + R"(","options":{})" + more +
           "}";
}
// A full set_series_data load of one point; `more` must likewise begin with a comma.
std::string load(const std::string& id, const std::string& more = "") {
    return R"({"action":"set_series_data","id":")" + id + R"(","data":[{"time":1,"value":1}])" + more + "}";
}
// time is spliced in raw, so it may be a JSON object as well as a number. action reuses the same
// shape for update_volume_data.
std::string point(const std::string& id, const std::string& time, const std::string& action = "update_series_data") {
    return R"({"action":")" + action + R"(","id":")" + id + R"(","data":{"time":)" + time + R"(,"value":2}})";
}
// Without fields this is just the action: command("fit_content") gives {"action":"fit_content"}.
std::string command(const std::string& action, const std::string& fields = "") {
    return R"({"action":")" + action + "\"" + (fields.empty() ? "" : "," + fields) + "}";
}

TEST(ReplayJournal, KeepsWhatLastsAndDropsWhatLaterLinesStandFor) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::uint64_t> kept;
    } cases[] = {
        {"a full load stands for earlier loads and points; a point for the last one at its time",
         {create("s"), load("s"), point("s", "1"), point("s", "1"), point("s", "2"), load("s"), point("s", "3"),
          point("s", "3"), point("s", "4")},
         {1, 6, 8, 9}},
        {"a point after a load, or at a time the journal cannot read, stands for nothing",
         {create("s"), load("s"), point("s", "1"), point("s", R"({"year":2024})"), point("s", R"({"year":2024})")},
         {1, 2, 3, 4, 5}},
        {"the last load that names the legend entry stays until another one names it",
         {create("s"), load("s", R"(,"indicator":"sma")"), load("s"), load("s"), load("s", R"(,"humanName":"SMA")")},
         {1, 5}},
        {"data for a series that does not exist does nothing",
         {load("ghost"), point("ghost", "1"), point("s", "1", "update_volume_data")},
         {}},
        {"a removal takes the series' lines and price lines with it, but not its markers or volume",
         {create("s"), command("update_series_options", R"("id":"s","options":{"color":"red"})"), load("s"),
          command("create_price_line", R"("id":"s","line_id":"L","options":{"price":1})"),
          command("create_segmented_line", R"("id":"s","data":[])"),
          command("add_marker", R"("id":"s","data":{"id":"m","time":1})"),
          command("set_volume_data", R"("id":"s","data":[])"),
          command("remove_series", R"("chartId":"chart-1","id":"s")"), command("remove_series", R"("id":"s")"),
          command("create_price_line", R"("id":"s","line_id":"L","options":{"price":1})")},
         {6, 7}},
        {"clearing a chart takes the series of that chart only",
         {create("a"), create("b", "chart-1"), load("a"), load("b"), command("clear_all_series", R"("chartId":"chart-0")")},
         {2, 4}},
        {"older points stay with the series' data; a point after them revises none of them",
         {create("s"), load("s"), point("s", "5"), command("prepend_series_data", R"("id":"s","data":[])"),
          point("s", "5"), command("prepend_series_data", R"("id":"ghost","data":[])")},
         {1, 2, 3, 4, 5}},
        {"a load stands for older points put before the series' data",
         {create("s"), load("s"), command("prepend_series_data", R"("id":"s","data":[])"), load("s"),
          command("prepend_series_data", R"("id":"s","data":[])")},
         {1, 4, 5}},
        {"subscriptions all stay, in order",
         {command("subscribe", R"("events":["clicks"])"), command("unsubscribe", R"("events":["clicks"])"),
          command("subscribe", R"("allCharts":true,"events":["history"])")},
         {1, 2, 3}},
        {"the first load of a volume histogram created it and stays",
         {command("set_volume_data", R"("id":"s","data":[])"), point("s", "1", "update_volume_data"),
          point("s", "1", "update_volume_data"), command("set_volume_data", R"("id":"s","data":[])"),
          point("s", "2", "update_volume_data")},
         {1, 4, 5}},
        {"settings: the latest stands; view commands share one slot per chart; notices are no state",
         {command("set_layout", R"("layout":"2x2")"), command("set_layout", R"("layout":"1x1")"),
          command("fit_content"), command("set_visible_range", R"("data":{"from":1,"to":2})"),
          command("fit_content", R"("chartId":"chart-1")"), command("set_timezone", R"("data":{})"),
          command("show_notification"), command("open_indicator_settings", R"("indicator":"x")")},
         {2, 4, 5, 6}},
        {"a deep merge keeps every change, an identical later line standing for an earlier one",
         {command("configure_chart", R"("data":{"a":1})"), command("configure_chart", R"("data":{"b":1})"),
          command("configure_chart", R"("data":{"a":1})")},
         {2, 3}},
        {"boxes: a change stands for earlier ones that set no other member; a create for the box's past",
         {command("create_box", R"("id":"b1","data":{"start_time":1})"),
          command("update_box", R"("id":"b1","data":{"end_time":2})"),
          command("update_box", R"("id":"b1","data":{"end_time":3,"top_price":4})"),
          command("update_box", R"("id":"b1","data":{"color":"red"})"),
          command("create_box", R"("id":"b2","data":{})"), command("update_box", R"("id":"b2","data":{"end_time":2})"),
          command("create_box", R"("id":"b1","data":{})"), command("remove_box", R"("id":"b2")")},
         {7}},
        {"a family removed whole; a box without id is one like any other",
         {command("create_box", R"("data":{})"), command("create_line_tool", R"("id":"l","data":{})"),
          command("create_box", R"("id":7,"data":{})"), command("remove_box"), command("remove_all_line_tools")},
         {3}},
        {"every create of a position tool stays until it is removed",
         {command("create_position", R"("id":"p","data":{})"), command("create_position", R"("id":"p","data":{})"),
          command("update_position", R"("id":"p","data":{"sl_price":1})"),
          command("update_position", R"("id":"p","data":{"sl_price":2})")},
         {1, 2, 4}},
        {"markers: a removal takes the marker's lines by its id, in its chart and series only",
         {command("add_marker", R"("id":"s","data":{"id":"m1","time":1})"),
          command("add_marker", R"("id":"s","data":{"id":"m2","time":1})"),
          command("add_marker", R"("chartId":"chart-1","id":"s","data":{"id":"m1","time":1})"),
          command("update_marker", R"("id":"s","marker_id":"m1","data":{"text":"x"})"),
          command("remove_marker", R"("id":"s","marker_id":"m1")"), command("remove_marker", R"("id":"s")")},
         {2, 3}},
        {"markers: a list given whole stands for the earlier ones, and keeps removals that may hit it",
         {command("add_marker", R"("id":"s","data":{"id":"m1","time":1})"),
          command("add_markers_bulk", R"("id":"s","data":[])"),
          command("add_marker", R"("id":"s","data":{"id":"m3","time":1})"),
          command("remove_marker", R"("id":"s","marker_id":"m9")"), command("remove_all_markers"),
          command("add_marker", R"("id":"s","data":{"id":"m4","time":1})")},
         {6}},
        {"trend rows: changes that added a row stay, later ones stand for earlier ones",
         {command("update_trend", R"("data":{"A":1})"), command("update_trend", R"("data":{"A":2,"B":1})"),
          command("update_trend", R"("data":{"A":3})"), command("update_trend", R"("data":{"A":4,"B":2})"),
          command("update_trend", R"("data":{"B":3})")},
         {1, 2, 4, 5}},
        {"indicators: a removal takes its series on its chart; the registered record stays",
         {create("sma1", "chart-0", R"(,"indicator":"sma")"), create("sma2", "chart-0", R"(,"indicator":"sma")"),
          create("rsi", "chart-0", R"(,"indicator":"rsi")"),
          command("register_indicator_metadata", R"("indicator":"sma","data":{})"),
          command("update_indicator", R"("indicator":"sma","params":{"n":1})"),
          command("update_indicator", R"("indicator":"sma","params":{"n":2})"),
          command("remove_indicator", R"("chartId":"chart-1","indicator":"sma")"),
          command("remove_indicator", R"("indicator":"sma")")},
         {3, 4, 6}},
        {"price lines go on live series and replace their namesake; segmented drawings keep first and latest",
         {create("s"), command("create_price_line", R"("id":"s","line_id":"L","options":{"price":1})"),
          command("update_price_line", R"("line_id":"L","options":{"price":2})"),
          command("update_price_line", R"("line_id":"L","options":{"price":3})"),
          command("create_price_line", R"("id":"ghost","line_id":"L","options":{"price":1})"),
          command("create_segmented_band", R"("id":"s","data":[1])"),
          command("create_segmented_band", R"("id":"s","data":[2])"),
          command("create_segmented_band", R"("id":"s","data":[3])")},
         {1, 2, 4, 6, 8}},
        {"what the page cannot parse or does not know does nothing; what the journal cannot place stays",
         {"not json", command("no_such_action"), R"({"action":7})", "[1]",
          command("fit_content", R"("chartId":null)"), command("set_watermark", R"("data":{"text":"x"})")},
         {5, 6}},
    };
    for (const auto& [what, lines, kept] : cases) {
        Journal journal;
        for (const std::string& line : lines) journal.send(line);
        EXPECT_EQ(journal.kept(), kept) << what;
    }
}

TEST(ReplayJournal, RecordsOfThePageChangeWhatLasts) {
    Journal journal;
    journal.send(create("sma", "chart-0", R"(,"indicator":"sma")"));
    journal.send(create("rsi", "chart-2", R"(,"indicator":"rsi")"));
    journal.send(command("update_indicator", R"("indicator":"rsi","params":{"n":1})"));
    // The user removed the SMA from its legend, and gave the RSI new parameters.
    journal.journal.take_page_record("remove_indicator", {{"indicator", "sma"}});
    journal.journal.take_page_record("update_indicator", {{"indicator", "rsi"}, {"params", {{"n", 9}}}});
    // A record the journal does not place, such as trade, adds no line here.
    journal.journal.take_page_record("trade", {{"side", "buy"}});
    const auto lines = journal.journal.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->number, 2u);
    EXPECT_EQ(lines[1]->number, 0u);
    // The record's name becomes the action, and the keys come out sorted, as nlohmann::json
    // objects keep them by default.
    EXPECT_EQ(lines[1]->text, R"({"action":"update_indicator","indicator":"rsi","params":{"n":9}})");
}

TEST(ReplayJournal, KeepsTheUsersDrawingsAsTheyAreNow) {
    Journal journal;
    journal.send(command("create_drawing", R"("id":"stop","kind":"horizontal","points":[{"time":1,"price":2}])"));
    journal.send(command("update_drawing", R"("id":"stop","locked":true)"));
    journal.send(command("list_drawings", R"("chartId":"chart-1")"));
    const nlohmann::json points = nlohmann::json::parse(R"([{"time":1,"price":5},{"time":2,"price":6}])");
    // Every drawing record here has the same points and style, so calls differ only in event and
    // id.
    const auto drawn = [&](const char* event, const char* id) {
        journal.journal.take_page_record("drawing", {{"chartId", "chart-1"}, {"event", event}, {"id", id},
                                                     {"kind", "trendline"}, {"points", points}, {"style", {{"width", 2}}}});
    };
    // Made, moved and restyled: the latest stands for the others. Made and removed: gone.
    drawn("created", "user-1");
    drawn("moved", "user-1");
    drawn("created", "user-2");
    drawn("restyled", "user-1");
    drawn("removed", "user-2");
    drawn("something else", "user-3");
    journal.journal.take_page_record("drawings", {{"chartId", "chart-1"}, {"drawings", nlohmann::json::array()}});
    const auto lines = journal.journal.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->number, 1u);
    EXPECT_EQ(lines[1]->number, 2u);
    // The user's drawing is kept as a create_drawing line marked origin user, with the latest
    // record's fields; keys are sorted, so price comes before time in each point.
    EXPECT_EQ(lines[2]->text,
              R"({"action":"create_drawing","chartId":"chart-1","id":"user-1","kind":"trendline","origin":"user",)"
              R"("points":[{"price":5,"time":1},{"price":6,"time":2}],"style":{"width":2}})");

    // The controller's removal of the user's drawing takes it out too.
    journal.send(command("remove_drawing", R"("id":"user-1")"));
    // remove_drawing took the user's drawing, and this removal takes the controller's drawing
    // lines; neither removal is kept, so nothing is left.
    journal.send(command("remove_all_drawings"));
    EXPECT_TRUE(journal.journal.lines().empty());
}

TEST(ReplayJournal, KeepsWhatAsksForAnAnswerUntilTheAnswerPasses) {
    Journal journal;
    journal.send(command("echo", R"("token":1)"));
    journal.send(command("echo", R"("token":"1")"));
    journal.send(command("echo", R"("token":{"a":1})"));
    journal.send(command("take_screenshot", R"("chartId":"chart-1")"));
    journal.send(command("take_screenshot"));
    journal.send(command("echo", R"("token":1)"));
    journal.journal.take_page_record("echo", {{"token", 1.0}});
    journal.journal.take_page_record("echo", {{"token", {{"b", 2}}}});
    journal.journal.take_page_record("screenshot", {{"chartId", "chart-1"}, {"base64", ""}});
    journal.journal.take_page_record("echo", {{"token", "nobody asked"}});
    EXPECT_EQ(journal.kept(), (std::vector<std::uint64_t>{2, 5, 6}));
}

TEST(ReplayJournal, HoldsALineFromWhenItIsDeliveredAndALongOneInItsParts) {
    ReplayJournal journal;
    journal.take_part(R"({"action":"set_volume_data",)");
    journal.take_part(R"("id":"s",)");
    EXPECT_EQ(journal.parts_in_progress(1), std::vector<SharedText>{R"({"action":"set_volume_data",)"});
    EXPECT_EQ(journal.parts_in_progress(5).size(), 2u);
    journal.take_line(1, R"("data":[]})");
    journal.take_line(2, command("set_layout", R"("layout":"1x1")"));
    // Parts that belong to no line, then a line taken but not yet delivered.
    journal.take_part("{\"act");
    // The stray part is discarded, which is why two parts, not three, are still reported below.
    journal.withdraw_parts();
    journal.take_line(4, command("set_tooltip", R"("data":{})"));
    // Nothing is committed yet, so lines() is empty although three lines have been taken.
    EXPECT_TRUE(journal.lines().empty());
    // Until the long line is delivered whole, its parts are those the page may have had.
    EXPECT_EQ(journal.parts_in_progress(5).size(), 2u);

    journal.commit_through(2);
    EXPECT_TRUE(journal.parts_in_progress(5).empty());
    const auto lines = journal.lines();
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_TRUE(lines[0]->head);
    EXPECT_EQ(*lines[0]->head, (std::vector<SharedText>{R"({"action":"set_volume_data",)", R"("id":"s",)"}));
    EXPECT_EQ(lines[0]->text, R"("data":[]})");
    EXPECT_EQ(journal.size(), 2u);
    const std::string layout = command("set_layout", R"("layout":"1x1")");
    // bytes adds up the kept text, head parts included; no line feeds are counted.
    EXPECT_EQ(journal.bytes(), lines[0]->head->at(0).size() + lines[0]->head->at(1).size() + lines[0]->text.size() +
                                   layout.size());
    journal.commit_through(4);
    EXPECT_EQ(journal.size(), 3u);
}

TEST(ReplayJournal, StaysBoundedByTheStateThroughALongStream) {
    Journal journal;
    journal.send(create("s"));
    for (int bar = 0; bar < 3000; ++bar) {
        for (int tick = 0; tick < 5; ++tick) journal.send(point("s", std::to_string(bar)));
    }
    journal.send(load("s"));
    for (int tick = 0; tick < 5; ++tick) journal.send(point("s", "9999"));
    EXPECT_EQ(journal.kept(), (std::vector<std::uint64_t>{1, 15002, 15007}));
    // bytes covers only the kept text, so it stays at the size of three lines however long the
    // stream runs.
    EXPECT_EQ(journal.journal.bytes(), create("s").size() + load("s").size() + point("s", "9999").size());
}

}  // namespace
}  // namespace lumora
