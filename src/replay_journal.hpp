#pragma once
// The controller's commands that define what the page shows, kept by the host so that a
// page whose web process ended can be given its charts again: replayed into the new page
// in their order, they rebuild what the controller had built.
//
// Bounded by what lasts, not by the history: each command's rule (replay_rules.hpp)
// says which earlier lines it stands for (a full load of a series for its earlier loads
// and streamed points, a revision of a bar for the earlier revisions of that bar), what
// a removal takes out with it (a series with its data, options, drawings and price
// lines), and which commands change nothing that lasts (echo, take_screenshot, ...).
// The journal reads only what command_facts.hpp reads of a line.
//
// A line goes through two steps. The intake thread hands it over as it reads it (a long
// line part by part, as they arrive, each part shared with its delivery to the page, the
// rest copied), and its facts are read there; the window's thread commits it once it is
// delivered to the page, in order, so that the journal holds exactly what the page was
// given, and lines still waiting for the page are delivered after a replay rather than
// in it. Records the page writes that change
// what lasts (the user removing an indicator) are committed as they come.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command_facts.hpp"
#include "replay_rules.hpp"
#include "shared_text.hpp"

namespace lumora {

// A line as the page is to be given it again.
struct JournalLine {
    std::uint64_t seq;     // order in the journal
    std::uint64_t number;  // its number among the input lines; 0 for one the host wrote
    std::unique_ptr<std::vector<SharedText>> head;  // for a line that came in parts: all but its rest
    std::string text;      // the whole line, or the rest of one that came in parts
    bool live = true;
};

class ReplayJournal {
public:
    // Intake side, all on one thread: the next part of a long line; the line's end (the
    // whole line, or the rest of one that came in parts) with its number; the parts so
    // far belonging to no line.
    void take_part(const SharedText& part);
    void take_line(std::uint64_t number, std::string_view text);
    void withdraw_parts();

    // Window side, all on one thread: the lines taken up to `number` (inclusive) have
    // been handed to the page.
    void commit_through(std::uint64_t number);
    // A record the page wrote, as emit_to_backend received it.
    void take_page_record(std::string_view action, const nlohmann::json& data);
    // The lines that define the state, in order. Valid until the next commit: a line
    // dropped before then is no longer `live`.
    std::vector<const JournalLine*> lines() const;
    // The first `count` parts of the long line the page is being given, as far as they
    // were taken.
    std::vector<SharedText> parts_in_progress(std::size_t count) const;
    std::size_t size() const { return live_lines_; }
    std::size_t bytes() const { return live_bytes_; }

private:
    struct Pending {
        std::uint64_t number;
        std::vector<SharedText> head;
        std::string text;
        CommandFacts facts;
    };
    // An entry of a slot: one of the lines that make up one object or setting.
    struct SlotEntry {
        SlotEntry(std::uint64_t seq, Effect effect, bool adds_row = false, std::optional<std::string> tag = {},
                  std::optional<std::vector<std::string>> members = {})
            : seq(seq), effect(effect), adds_row(adds_row), tag(std::move(tag)), members(std::move(members)) {}

        std::uint64_t seq;
        Effect effect;
        bool adds_row;
        std::optional<std::string> tag;                   // a marker's id
        std::optional<std::vector<std::string>> members;  // the members a change names
    };
    struct Slot {
        std::string_view family;
        std::vector<SlotEntry> entries;
        std::vector<std::string> members_seen;  // named by the slot's entries so far
        std::string owner;                      // the series a price line or drawing is on
        bool opaque_markers = false;            // holds markers whose ids cannot be read
    };
    struct DataEntry {
        std::uint64_t seq;
        bool load;
        bool names_legend;
        bool creates;  // the load that created a volume histogram
    };
    struct Series {
        std::string chart;
        std::vector<std::string> indicators;  // the indicators whose legend groups hold it
        bool indicator_unknown = false;       // may be in a group the journal cannot name
        std::vector<std::string> slots;       // the keys of its creation, options and drawings
        std::vector<DataEntry> data;          // loads and streamed points, in order
        std::optional<std::string> last_point_time;
    };

    static bool names_needed(std::string_view action);
    void commit(Pending pending);
    // A command the host wrote from a record of the page's, committed as if delivered.
    void commit_page_command(const nlohmann::json& command);
    void apply(const Rule& rule, Pending& pending);
    std::uint64_t append(Pending& pending);
    void drop(std::uint64_t seq);
    void drop_slot(const std::string& key);
    void remove_series(std::map<std::string, Series>::iterator series);
    Slot& slot(const std::string& key, std::string_view family);
    void keep_in_slot(const std::string& key, std::string_view family, SlotEntry entry);
    const JournalLine* find(std::uint64_t seq) const;
    void change(const Rule& rule, Pending& pending, const std::string& key, std::optional<std::string> tag);
    void load_data(Series& series, Pending& pending, bool volume);
    void stream_point(Series& series, Pending& pending);
    void answered(std::string_view family, const Scalar& answer);
    void remove_indicator(const std::string& indicator, const std::optional<std::string>& chart,
                          Pending* removal);

    // Intake side.
    FactScanner scanner_{names_needed};
    mutable std::mutex mutex_;
    std::vector<SharedText> parts_;  // of the line in progress, guarded by mutex_
    std::deque<Pending> pending_;     // guarded by mutex_

    // Window side.
    std::deque<JournalLine> journal_;  // in seq order; dropped lines stay as dead until compacted
    std::uint64_t next_seq_ = 1;
    std::size_t live_lines_ = 0;
    std::size_t live_bytes_ = 0;
    std::size_t dead_lines_ = 0;
    std::unordered_map<std::string, Slot> slots_;
    std::map<std::string, Series> series_;
};

}  // namespace lumora
