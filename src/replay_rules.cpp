#include "replay_rules.hpp"

#include <array>
#include <unordered_map>

namespace lumora {
namespace {

using enum Effect;
using enum Scope;

// Why each row is what it is, where it is not plain from the action's name: a series'
// markers stay with the chart and series ids when the series goes (the page draws them
// again for a series of that id); creating a position tool whose id exists does
// nothing, so every create is kept (one the page refused may come before one it took);
// a price scale's five options are set together, the ones left out to their defaults;
// a watermark is added by each call and none is ever taken away; a drawing's update
// names its members at the top of the line, not in `data`, so each is kept until the
// drawing is made again or removed; subscriptions are few
// and each undoes only what it names, so all of them stay, in order.
constexpr std::array kCommandRules = std::to_array<Rule>({
    {"set_layout", Setting, Global, "layout"},
    {"show_notification", NotState},
    {"hide_loading", NotState},
    {"create_line_series", CreateSeries, Series},
    {"create_area_series", CreateSeries, Series},
    {"create_candlestick_series", CreateSeries, Series},
    {"create_histogram_series", CreateSeries, Series},
    {"update_series_options", Patch, Series, "series-options"},
    {"remove_series", RemoveSeries, Series},
    {"clear_all_series", ClearChartSeries, Chart},
    {"set_series_data", LoadData, Series},
    {"update_series_data", StreamPoint, Series},
    {"set_volume_data", LoadVolume, Series},
    {"update_volume_data", StreamVolume, Series},
    {"prepend_series_data", PrependData, Series},
    {"configure_chart", Patch, Chart, "chart-options"},
    {"configure_price_scale", Setting, ChartScale, "price-scale"},
    {"fit_content", Setting, Chart, "view"},
    {"set_visible_range", Setting, Chart, "view"},
    {"set_crosshair_mode", Setting, Chart, "crosshair"},
    {"set_timezone", Setting, Global, "timezone"},
    {"set_tooltip", Setting, Global, "tooltip"},
    {"set_watermark", Kept},
    {"take_screenshot", AwaitsAnswer, Chart, "screenshot"},
    {"set_sync", Setting, Global, "sync"},
    {"add_marker", AddMarker, MarkerList, "markers"},
    {"add_markers_bulk", ReplaceMarkers, MarkerList, "markers"},
    {"remove_marker", RemoveMarker, MarkerList, "markers"},
    {"update_marker", Change, MarkerList, "markers"},
    {"remove_all_markers", RemoveAll, None, "markers"},
    {"create_price_line", Create, LineId, "price-line"},
    {"update_price_line", Change, LineId, "price-line", true},
    {"remove_price_line", Remove, LineId, "price-line"},
    {"create_box", Create, ObjectId, "box"},
    {"update_box", Change, ObjectId, "box"},
    {"remove_box", Remove, ObjectId, "box"},
    {"remove_all_boxes", RemoveAll, None, "box"},
    {"create_position", CreateKept, ObjectId, "position"},
    {"update_position", Change, ObjectId, "position"},
    {"remove_position", Remove, ObjectId, "position"},
    {"remove_all_positions", RemoveAll, None, "position"},
    {"create_line_tool", Create, ObjectId, "line-tool"},
    {"update_line_tool", Change, ObjectId, "line-tool"},
    {"remove_line_tool", Remove, ObjectId, "line-tool"},
    {"remove_all_line_tools", RemoveAll, None, "line-tool"},
    {"create_drawing", Create, ObjectId, "drawing"},
    {"update_drawing", Patch, ObjectId, "drawing"},
    {"remove_drawing", Remove, ObjectId, "drawing"},
    {"remove_all_drawings", RemoveAll, None, "drawing"},
    {"list_drawings", AwaitsAnswer, Chart, "drawing-list"},
    {"create_segmented_line", AttachToSeries, Series, "segmented-line"},
    {"create_segmented_band", AttachToSeries, Series, "segmented-band"},
    {"register_indicator_metadata", Create, Indicator, "indicator"},
    {"remove_indicator", RemoveIndicator, Chart},
    {"update_indicator", Setting, Indicator, "indicator"},
    {"open_indicator_settings", NotState},
    {"set_legend_visibility", Setting, Global, "legend"},
    {"update_positions", Setting, Global, "positions"},
    {"update_history", Setting, Global, "history"},
    {"set_trading_visibility", Setting, Global, "trading"},
    {"update_trend", RowChange, Global, "trend"},
    {"set_trend_info_visibility", Setting, Global, "trend-visibility"},
    {"subscribe", Kept},
    {"unsubscribe", Kept},
    {"echo", AwaitsAnswer, Token, "echo"},
});

}  // namespace

std::span<const Rule> command_rules() {
    return kCommandRules;
}

std::optional<Rule> rule_for(std::string_view action) {
    // Looked up for every line read.
    static const std::unordered_map<std::string_view, Rule> by_action = [] {
        std::unordered_map<std::string_view, Rule> rules;
        for (const Rule& rule : kCommandRules) rules.emplace(rule.action, rule);
        return rules;
    }();
    const auto found = by_action.find(action);
    if (found == by_action.end()) return std::nullopt;
    return found->second;
}

std::optional<PageRecordUse> page_record_use(std::string_view action) {
    if (action == "echo") return PageRecordUse::AnswersEcho;
    if (action == "screenshot") return PageRecordUse::AnswersScreenshot;
    if (action == "drawings") return PageRecordUse::AnswersDrawingList;
    if (action == "drawing") return PageRecordUse::UserDrawing;
    if (action == "remove_indicator") return PageRecordUse::RemovesIndicator;
    if (action == "update_indicator") return PageRecordUse::StoredAsCommand;
    return std::nullopt;
}

bool replay_may_provoke(std::string_view action) {
    // A replayed load near the view's start asks again for the history the controller
    // was asked for already.
    return action == "js_error" || action == "remove_indicator" || action == "update_indicator" ||
           action == "history_needed";
}

}  // namespace lumora
