#pragma once
// What each command does to the replay journal (see replay_journal.hpp): which earlier
// lines it stands for, what it removes, or that it changes nothing that lasts. One row
// per command of the declaration (src-frontend/core/protocol/commands.json); a test
// compares the two lists.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumora {

enum class Effect : std::uint8_t {
    NotState,     // changes nothing that lasts (a passing message, a dialog): never kept
    AwaitsAnswer, // asks the page for an answer: kept until the answer passes, so that a
                  // page that ends first gives it after all
    Kept,         // adds to what lasts and nothing takes it back: always kept
    Setting,      // stands for the earlier entries of its slot, except the one that created it
    Patch,        // merged deeply into its slot: kept, standing only for an earlier identical line
    Change,       // sets whole each member of its `data` (or `options`) it names: stands for
                  // the earlier changes of its slot that name no other member
    RowChange,    // as Change, where a member named for the first time adds a row in its
                  // place: the changes that added rows stay
    Create,       // creates its slot's object, replacing one of the same id
    CreateKept,   // creates its slot's object unless it exists: kept until the object goes
    Remove,       // removes its slot's object: the slot's entries go, and the removal too
    RemoveAll,    // removes every object of its family
    CreateSeries, RemoveSeries, ClearChartSeries,
    LoadData,     // replaces a series' data
    StreamPoint,  // adds a point to a series' data, or revises its last one
    PrependData,  // puts older points before a series' data and its volume's: goes with
                  // the series' data when a load replaces it
    LoadVolume,   // creates the volume histogram of a series the first time, replaces its data
    StreamVolume,
    AttachToSeries,  // puts a drawing on a series with its options the first time, replaces
                     // its points after: the first and the latest stay
    AddMarker, ReplaceMarkers, RemoveMarker,
    RemoveIndicator,
};

// What a slot is named by: the parts of the command that say what it changes.
enum class Scope : std::uint8_t {
    None,
    Global,      // one for the page
    Chart,       // one per chart
    ChartScale,  // one per chart and price scale (`data.scaleId`)
    Series,      // one per series id
    ObjectId,    // one per `id` in the family
    LineId,      // one per `line_id`
    MarkerList,  // one per chart and series; markers within it by their `id`
    Indicator,   // one per `indicator`
    Token,       // one per family; its entries by their `token`
};

struct Rule {
    std::string_view action;
    Effect effect;
    Scope scope = Scope::None;
    std::string_view family = {};  // names the slots' kind; a family is removed whole by RemoveAll
    bool options_members = false;  // a Change names the members of `options`, not of `data`
};

// Every declared command, once.
std::span<const Rule> command_rules();
std::optional<Rule> rule_for(std::string_view action);

// Records the page writes that the journal takes: answers to commands that await one
// (an echo's, a screenshot, a list of drawings), and records of what the user changed:
// `remove_indicator` (an indicator removed from a legend) taken as that removal,
// `update_indicator` (new parameters given to one) taken as the command of that name,
// which stores them, and `drawing` (the user drew, moved, restyled or removed one) taken
// as the drawing's `create_drawing` as it is now, or as its `remove_drawing`.
enum class PageRecordUse : std::uint8_t {
    AnswersEcho, AnswersScreenshot, AnswersDrawingList, RemovesIndicator, StoredAsCommand, UserDrawing
};
std::optional<PageRecordUse> page_record_use(std::string_view action);

// Action records that a replayed command may make the page write again (besides the
// page's log records); the controller had them when the command first ran.
bool replay_may_provoke(std::string_view action);

}  // namespace lumora
