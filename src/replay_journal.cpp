#include "replay_journal.hpp"

#include <algorithm>
#include <utility>

namespace lumora {
namespace {

constexpr char kSeparator = '\x1f';
constexpr std::string_view kVolumePrefix = "volume-";
// Dropped lines leave a small husk in the journal's list until this many of them, and
// at least as many as live lines, make compacting it worth a pass.
constexpr std::size_t kMinDeadBeforeCompacting = 1024;

using Member = CommandFacts::Member;

std::string key_of(std::initializer_list<std::string_view> parts) {
    std::string key;
    for (const std::string_view part : parts) {
        if (!key.empty()) key += kSeparator;
        key += part;
    }
    return key;
}

// Whether a data command names the series' legend entry, as the page decides it: then
// it stays until a later one names it again.
bool names_legend(const CommandFacts& facts) {
    for (const Member member : {CommandFacts::kIndicator, CommandFacts::kHumanName, CommandFacts::kIndicatorTypeName,
                                CommandFacts::kIndicatorType}) {
        if (facts[member].truthy()) return true;
    }
    const Scalar& extra = facts[CommandFacts::kExtra];
    return extra.present() && extra.kind != Scalar::Kind::Null;
}

// The rule of a line's action; none for what the page cannot parse, or whose action it
// does not know: such a line does nothing.
std::optional<Rule> rule_of(const CommandFacts& facts) {
    if (!facts.is_object || facts[CommandFacts::kAction].kind != Scalar::Kind::String) return std::nullopt;
    return rule_for(facts[CommandFacts::kAction].text);
}

// The slot a command's rule names, or none when the journal cannot read it.
std::optional<std::string> slot_key(const Rule& rule, const CommandFacts& facts) {
    switch (rule.scope) {
        case Scope::Global:
            return std::string(rule.family);
        case Scope::Chart:
            if (const auto chart = facts.chart()) return key_of({rule.family, *chart});
            return std::nullopt;
        case Scope::ChartScale: {
            const auto chart = facts.chart();
            const Scalar& scale = facts[CommandFacts::kScaleId];
            const auto scale_id = scale.truthy() ? scale.as_text() : std::optional<std::string>("right");
            if (chart && scale_id) return key_of({rule.family, *chart, *scale_id});
            return std::nullopt;
        }
        case Scope::Series:
            if (const auto series = facts.series()) return key_of({rule.family, *series});
            return std::nullopt;
        case Scope::ObjectId:
            if (const auto id = facts[CommandFacts::kId].identity()) return key_of({rule.family, *id});
            return std::nullopt;
        case Scope::LineId:
            if (const auto id = facts[CommandFacts::kLineId].identity()) return key_of({rule.family, *id});
            return std::nullopt;
        case Scope::MarkerList: {
            const auto chart = facts.chart();
            const auto series = facts.series();
            if (chart && series) return key_of({rule.family, *chart, *series});
            return std::nullopt;
        }
        case Scope::Indicator: {
            const Scalar& indicator = facts[CommandFacts::kIndicator];
            if (indicator.kind == Scalar::Kind::Null) return std::nullopt;
            if (const auto id = indicator.as_text()) return key_of({rule.family, *id});
            return std::nullopt;
        }
        case Scope::Token:
        case Scope::None:
            return std::nullopt;
    }
    return std::nullopt;
}

// A value of a page record as the journal reads command lines.
Scalar scalar_of(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::string: return {Scalar::Kind::String, value.get<std::string>()};
        case nlohmann::json::value_t::boolean: return {value.get<bool>() ? Scalar::Kind::True : Scalar::Kind::False, {}};
        case nlohmann::json::value_t::null: return {Scalar::Kind::Null, {}};
        case nlohmann::json::value_t::object: return {Scalar::Kind::Object, {}};
        case nlohmann::json::value_t::array: return {Scalar::Kind::Array, {}};
        default: return {Scalar::Kind::Number, value.dump()};
    }
}

// What an awaited answer is matched by: an echo's token, a screenshot's chart; "?" for
// a value that cannot be compared, which matches the first such one.
std::string answer_tag(const Scalar& value) {
    return value.identity().value_or("?");
}

// The command that gives a new page the user's drawing as a `drawing` record left it:
// made again as it is now, with its origin, or removed. Null for a record without an
// id or an event the journal does not know.
std::optional<nlohmann::json> drawing_command(const nlohmann::json& data) {
    const auto id = data.find("id");
    const auto event = data.find("event");
    if (id == data.end() || event == data.end() || !event->is_string()) return std::nullopt;
    nlohmann::json command = {{"id", *id}};
    if (const auto chart = data.find("chartId"); chart != data.end()) command["chartId"] = *chart;
    if (*event == "removed") {
        command["action"] = "remove_drawing";
        return command;
    }
    if (*event != "created" && *event != "moved" && *event != "restyled") return std::nullopt;
    command["action"] = "create_drawing";
    command["origin"] = "user";
    for (const char* member : {"kind", "points", "style"}) {
        if (const auto found = data.find(member); found != data.end()) command[member] = *found;
    }
    return command;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool names_only(const std::vector<std::string>& names, const std::vector<std::string>& allowed) {
    return std::all_of(names.begin(), names.end(), [&](const std::string& name) { return contains(allowed, name); });
}

}  // namespace

// --- intake side ---

void ReplayJournal::take_part(const SharedText& part) {
    scanner_.feed(part.view());
    const std::lock_guard guard(mutex_);
    parts_.push_back(part);
}

// Only changes compare the names of the members they set; a creation starts the list.
bool ReplayJournal::names_needed(std::string_view action) {
    const auto rule = rule_for(action);
    return rule && (rule->effect == Effect::Change || rule->effect == Effect::RowChange || rule->effect == Effect::Create);
}

void ReplayJournal::take_line(std::uint64_t number, std::string_view text) {
    scanner_.feed(text);
    CommandFacts facts = scanner_.finish();
    const std::optional<Rule> rule = rule_of(facts);
    const bool lasts = rule && rule->effect != Effect::NotState;
    if (!lasts || !names_needed(rule->action)) {
        facts.data_keys = {};
        facts.options_keys = {};
    }
    const std::lock_guard guard(mutex_);
    // A line that came in parts waits whatever it holds: its parts may have to go to a
    // new page again (parts_in_progress).
    if (!lasts && parts_.empty()) return;
    pending_.push_back({number, std::exchange(parts_, {}), std::string(text), std::move(facts)});
}

void ReplayJournal::withdraw_parts() {
    scanner_.finish();
    const std::lock_guard guard(mutex_);
    parts_.clear();
}

std::vector<SharedText> ReplayJournal::parts_in_progress(std::size_t count) const {
    const std::lock_guard guard(mutex_);
    // Parts go to the page in order, so the line they belong to is the first not yet
    // delivered whole: complete already, or still being read.
    const std::vector<SharedText>& parts = pending_.empty() ? parts_ : pending_.front().head;
    return {parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(std::min(count, parts.size()))};
}

// --- window side ---

void ReplayJournal::commit_through(std::uint64_t number) {
    for (;;) {
        Pending next;
        {
            const std::lock_guard guard(mutex_);
            if (pending_.empty() || pending_.front().number > number) return;
            next = std::move(pending_.front());
            pending_.pop_front();
        }
        commit(std::move(next));
    }
}

void ReplayJournal::take_page_record(std::string_view action, const nlohmann::json& data) {
    const auto use = page_record_use(action);
    if (!use || !data.is_object()) return;
    if (*use == PageRecordUse::AnswersEcho || *use == PageRecordUse::AnswersScreenshot ||
        *use == PageRecordUse::AnswersDrawingList) {
        const bool echo = *use == PageRecordUse::AnswersEcho;
        const auto found = data.find(echo ? "token" : "chartId");
        const std::string_view family = echo ? "echo"
                                        : *use == PageRecordUse::AnswersScreenshot ? "screenshot"
                                                                                   : "drawing-list";
        answered(family, found == data.end() ? Scalar{} : scalar_of(*found));
        return;
    }
    if (*use == PageRecordUse::UserDrawing) {
        if (auto command = drawing_command(data)) commit_page_command(*command);
        return;
    }
    const auto indicator = data.find("indicator");
    if (indicator == data.end()) return;
    if (*use == PageRecordUse::RemovesIndicator) {
        if (indicator->is_string()) remove_indicator(indicator->get<std::string>(), std::nullopt, nullptr);
        return;
    }
    // The page stored what the user chose; the command of the same name stores it again.
    const auto params = data.find("params");
    nlohmann::json command = {{"action", action}, {"indicator", *indicator}};
    if (params != data.end()) command["params"] = *params;
    commit_page_command(command);
}

void ReplayJournal::commit_page_command(const nlohmann::json& command) {
    FactScanner scanner;
    Pending pending{0, {}, command.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), {}};
    scanner.feed(pending.text);
    pending.facts = scanner.finish();
    commit(std::move(pending));
}

std::vector<const JournalLine*> ReplayJournal::lines() const {
    std::vector<const JournalLine*> lines;
    lines.reserve(live_lines_);
    for (const JournalLine& line : journal_) {
        if (line.live) lines.push_back(&line);
    }
    return lines;
}

void ReplayJournal::commit(Pending pending) {
    const auto rule = rule_of(pending.facts);
    if (!rule) return;
    apply(*rule, pending);
    if (dead_lines_ >= kMinDeadBeforeCompacting && dead_lines_ >= live_lines_) {
        std::erase_if(journal_, [](const JournalLine& line) { return !line.live; });
        dead_lines_ = 0;
    }
}

std::uint64_t ReplayJournal::append(Pending& pending) {
    const std::uint64_t seq = next_seq_++;
    std::size_t bytes = pending.text.size();
    std::unique_ptr<std::vector<SharedText>> head;
    if (!pending.head.empty()) {
        for (const SharedText& part : pending.head) bytes += part.size();
        head = std::make_unique<std::vector<SharedText>>(std::move(pending.head));
    }
    journal_.push_back({seq, pending.number, std::move(head), std::move(pending.text), true});
    ++live_lines_;
    live_bytes_ += bytes;
    return seq;
}

const JournalLine* ReplayJournal::find(std::uint64_t seq) const {
    const auto found = std::lower_bound(journal_.begin(), journal_.end(), seq,
                                        [](const JournalLine& line, std::uint64_t wanted) { return line.seq < wanted; });
    return found != journal_.end() && found->seq == seq ? &*found : nullptr;
}

void ReplayJournal::drop(std::uint64_t seq) {
    auto* line = const_cast<JournalLine*>(find(seq));
    if (line == nullptr || !line->live) return;
    std::size_t bytes = line->text.size();
    if (line->head) {
        for (const SharedText& part : *line->head) bytes += part.size();
    }
    line->live = false;
    line->head.reset();
    std::string().swap(line->text);
    --live_lines_;
    live_bytes_ -= bytes;
    ++dead_lines_;
}

ReplayJournal::Slot& ReplayJournal::slot(const std::string& key, std::string_view family) {
    Slot& found = slots_[key];
    found.family = family;
    return found;
}

void ReplayJournal::keep_in_slot(const std::string& key, std::string_view family, SlotEntry entry) {
    slot(key, family).entries.push_back(std::move(entry));
}

void ReplayJournal::drop_slot(const std::string& key) {
    const auto found = slots_.find(key);
    if (found == slots_.end()) return;
    for (const SlotEntry& entry : found->second.entries) drop(entry.seq);
    if (const auto owner = series_.find(found->second.owner); owner != series_.end()) {
        std::erase(owner->second.slots, key);
    }
    slots_.erase(found);
}

void ReplayJournal::remove_series(std::map<std::string, Series>::iterator series) {
    // Its markers stay: the page keeps them under the chart and series ids.
    for (const DataEntry& entry : series->second.data) drop(entry.seq);
    const std::vector<std::string> owned = std::move(series->second.slots);
    series_.erase(series);
    for (const std::string& key : owned) drop_slot(key);
}

void ReplayJournal::apply(const Rule& rule, Pending& pending) {
    const CommandFacts& facts = pending.facts;
    // Series data, the most frequent by far, keep their own books: no slot to name.
    const bool in_slot = rule.effect != Effect::LoadData && rule.effect != Effect::StreamPoint &&
                         rule.effect != Effect::PrependData && rule.effect != Effect::LoadVolume &&
                         rule.effect != Effect::StreamVolume;
    const auto key = in_slot ? slot_key(rule, facts) : std::nullopt;
    const auto series_id = facts.series();
    const auto chart = facts.chart();

    switch (rule.effect) {
        case Effect::NotState:
            return;
        case Effect::AwaitsAnswer: {
            const Scalar asked = rule.scope == Scope::Token ? facts[CommandFacts::kToken]
                                                            : Scalar{Scalar::Kind::String, chart.value_or("")};
            keep_in_slot(std::string(rule.family), rule.family,
                         {append(pending), rule.effect, false, answer_tag(asked)});
            return;
        }
        case Effect::Kept:
            append(pending);
            return;
        case Effect::Setting: {
            if (!key) break;
            Slot& setting = slot(*key, rule.family);
            std::erase_if(setting.entries, [&](const SlotEntry& entry) {
                if (entry.effect == Effect::Create) return false;
                drop(entry.seq);
                return true;
            });
            keep_in_slot(*key, rule.family, {append(pending), rule.effect});
            return;
        }
        case Effect::Patch: {
            if (!key) break;
            if (rule.scope == Scope::Series) {
                // A series' options go with it; a series that does not exist takes none.
                const auto series = series_.find(*series_id);
                if (series == series_.end()) return;
                if (!contains(series->second.slots, *key)) series->second.slots.push_back(*key);
                slot(*key, rule.family).owner = series->first;
            }
            Slot& patches = slot(*key, rule.family);
            std::erase_if(patches.entries, [&](const SlotEntry& entry) {
                const JournalLine* line = find(entry.seq);
                if (line == nullptr || line->head || !pending.head.empty() || line->text != pending.text) return false;
                drop(entry.seq);
                return true;
            });
            keep_in_slot(*key, rule.family, {append(pending), rule.effect});
            return;
        }
        case Effect::Change:
        case Effect::RowChange: {
            if (rule.scope == Scope::LineId && !facts[CommandFacts::kLineId].present()) return;  // refused
            std::optional<std::string> tag;
            if (rule.scope == Scope::MarkerList) {
                tag = facts[CommandFacts::kMarkerId].identity();
                if (!facts[CommandFacts::kMarkerId].present()) return;  // refused
                if (!tag) return;  // an object matches no marker
            }
            if (!key) break;
            change(rule, pending, *key, std::move(tag));
            return;
        }
        case Effect::Create: {
            if (rule.scope == Scope::LineId) {
                // A price line goes on a live series, replacing its namesake; otherwise it
                // does nothing.
                const auto series = series_id ? series_.find(*series_id) : series_.end();
                if (!facts[CommandFacts::kLineId].present() || series == series_.end()) return;
                if (!key) break;
                drop_slot(*key);
                Slot& line = slot(*key, rule.family);
                line.owner = series->first;
                series->second.slots.push_back(*key);
                line.members_seen = facts.options_keys;
                line.entries.push_back({append(pending), rule.effect});
                return;
            }
            if (!key) break;
            drop_slot(*key);
            Slot& created = slot(*key, rule.family);
            created.members_seen = facts.data_keys;
            created.entries.push_back({append(pending), rule.effect});
            return;
        }
        case Effect::CreateKept:
            if (!key) break;
            keep_in_slot(*key, rule.family, {append(pending), Effect::Create});
            return;
        case Effect::Remove:
            if (rule.scope == Scope::LineId && !facts[CommandFacts::kLineId].present()) return;
            if (key) drop_slot(*key);
            return;
        case Effect::RemoveAll: {
            std::vector<std::string> keys;
            for (const auto& [each, found] : slots_) {
                if (found.family == rule.family) keys.push_back(each);
            }
            for (const std::string& each : keys) drop_slot(each);
            return;
        }
        case Effect::CreateSeries: {
            if (!series_id || !chart) break;
            auto [series, created] = series_.try_emplace(*series_id);
            if (created) series->second.chart = *chart;
            if (facts[CommandFacts::kIndicator].truthy()) {
                series->second.indicators.push_back(*facts[CommandFacts::kIndicator].as_text());
            }
            if (facts[CommandFacts::kExtra].kind == Scalar::Kind::Object) series->second.indicator_unknown = true;
            // A second creation of the id does nothing, and a first one the page refused
            // may come before one it took: both stay, and go with the series.
            const std::string create_key = key_of({"series", *series_id});
            if (!contains(series->second.slots, create_key)) series->second.slots.push_back(create_key);
            Slot& creations = slot(create_key, "series");
            creations.owner = *series_id;
            creations.entries.push_back({append(pending), Effect::Create});
            return;
        }
        case Effect::RemoveSeries: {
            if (!series_id || !chart) break;
            const auto series = series_.find(*series_id);
            // The page removes only a series of the chart it is told; any other removal
            // changes nothing.
            if (series != series_.end() && series->second.chart == *chart) remove_series(series);
            return;
        }
        case Effect::ClearChartSeries: {
            if (!chart) break;
            for (auto series = series_.begin(); series != series_.end();) {
                const auto next = std::next(series);
                if (series->second.chart == *chart) remove_series(series);
                series = next;
            }
            return;
        }
        case Effect::LoadData:
        case Effect::StreamPoint: {
            if (!series_id) break;
            const auto series = series_.find(*series_id);
            if (series == series_.end()) return;  // no such series: the page does nothing
            if (facts[CommandFacts::kIndicator].truthy()) {
                series->second.indicators.push_back(*facts[CommandFacts::kIndicator].as_text());
            }
            if (rule.effect == Effect::LoadData) {
                load_data(series->second, pending, false);
            } else {
                stream_point(series->second, pending);
            }
            return;
        }
        case Effect::PrependData: {
            if (!series_id) break;
            const auto series = series_.find(*series_id);
            if (series == series_.end()) return;  // no such series: the page does nothing
            // Kept among the series' data, so that a load takes it away; the next point
            // revises no bar of it.
            series->second.data.push_back({append(pending), false, false, false});
            series->second.last_point_time.reset();
            return;
        }
        case Effect::LoadVolume: {
            if (!series_id || !chart) break;
            auto [volume, created] = series_.try_emplace(std::string(kVolumePrefix) + *series_id);
            if (created) volume->second.chart = *chart;
            load_data(volume->second, pending, true);
            return;
        }
        case Effect::StreamVolume: {
            if (!series_id) break;
            const auto volume = series_.find(std::string(kVolumePrefix) + *series_id);
            if (volume != series_.end()) stream_point(volume->second, pending);
            return;
        }
        case Effect::AttachToSeries: {
            if (!series_id) break;
            const auto series = series_.find(*series_id);
            if (series == series_.end() || !key) return;
            Slot& drawing = slot(*key, rule.family);
            if (drawing.entries.empty()) {
                drawing.owner = *series_id;
                series->second.slots.push_back(*key);
            }
            // The first attached the drawing with its options; the latest gave its points.
            if (drawing.entries.size() > 1) {
                drop(drawing.entries.back().seq);
                drawing.entries.pop_back();
            }
            drawing.entries.push_back({append(pending), rule.effect});
            return;
        }
        case Effect::AddMarker:
        case Effect::ReplaceMarkers: {
            if (!key) break;
            Slot& markers = slot(*key, rule.family);
            std::optional<std::string> tag;
            if (rule.effect == Effect::ReplaceMarkers) {
                for (const SlotEntry& entry : markers.entries) drop(entry.seq);
                markers.entries.clear();
                markers.opaque_markers = true;
            } else if (facts[CommandFacts::kData].kind == Scalar::Kind::Object) {
                tag = facts[CommandFacts::kDataId].identity();
                if (!tag) markers.opaque_markers = true;
            }
            markers.entries.push_back({append(pending), rule.effect, false, std::move(tag)});
            return;
        }
        case Effect::RemoveMarker: {
            const Scalar& marker = facts[CommandFacts::kMarkerId];
            const auto tag = marker.identity();
            if (!marker.present() || !tag) return;  // refused, or an object that matches no marker
            if (!key) break;
            Slot& markers = slot(*key, rule.family);
            std::erase_if(markers.entries, [&](const SlotEntry& entry) {
                if (entry.tag != tag) return false;
                drop(entry.seq);
                return true;
            });
            // A list given whole may hold the marker too: then the removal stays.
            if (markers.opaque_markers) markers.entries.push_back({append(pending), rule.effect, false, tag});
            return;
        }
        case Effect::RemoveIndicator: {
            const Scalar& indicator = facts[CommandFacts::kIndicator];
            if (!indicator.truthy()) return;  // the page does nothing
            const auto id = indicator.as_text();
            if (!id || !chart) break;
            remove_indicator(*id, chart, &pending);
            return;
        }
    }
    // The journal cannot tell what the command changes: it stays, as it came.
    append(pending);
}

void ReplayJournal::change(const Rule& rule, Pending& pending, const std::string& key, std::optional<std::string> tag) {
    const CommandFacts& facts = pending.facts;
    const Scalar& holder = facts[rule.options_members ? CommandFacts::kOptions : CommandFacts::kData];
    std::optional<std::vector<std::string>> members;
    if (holder.kind == Scalar::Kind::Object && !facts.keys_unreadable) {
        members = rule.options_members ? facts.options_keys : facts.data_keys;
    }
    Slot& changes = slot(key, rule.family);
    if (members) {
        std::erase_if(changes.entries, [&](const SlotEntry& entry) {
            const bool stands_for = (entry.effect == Effect::Change || entry.effect == Effect::RowChange) &&
                                    entry.tag == tag && !entry.adds_row && entry.members &&
                                    names_only(*entry.members, *members);
            if (stands_for) drop(entry.seq);
            return stands_for;
        });
    }
    bool adds_row = false;
    if (rule.effect == Effect::RowChange) {
        // Without its names, a change may add rows: it stays.
        adds_row = !members || !names_only(*members, changes.members_seen);
    }
    if (members) {
        for (const std::string& name : *members) {
            if (!contains(changes.members_seen, name)) changes.members_seen.push_back(name);
        }
    }
    changes.entries.push_back({append(pending), rule.effect, adds_row, std::move(tag), std::move(members)});
}

void ReplayJournal::load_data(Series& series, Pending& pending, bool volume) {
    const bool naming = names_legend(pending.facts);
    // The last load or point that named the legend entry stays unless this one names it.
    std::optional<std::uint64_t> naming_kept;
    if (!naming) {
        for (const DataEntry& entry : series.data) {
            if (entry.names_legend) naming_kept = entry.seq;
        }
    }
    std::vector<DataEntry> kept;
    for (const DataEntry& entry : series.data) {
        // The first load of a volume histogram created it in its place among the series.
        if (entry.seq == naming_kept || entry.creates) {
            kept.push_back(entry);
        } else {
            drop(entry.seq);
        }
    }
    series.data = std::move(kept);
    series.last_point_time.reset();
    series.data.push_back({append(pending), true, naming, volume && series.data.empty()});
}

void ReplayJournal::stream_point(Series& series, Pending& pending) {
    const CommandFacts& facts = pending.facts;
    const bool naming = names_legend(facts);
    std::optional<std::string> time;
    if (facts[CommandFacts::kData].kind == Scalar::Kind::Object) time = facts[CommandFacts::kTime].identity();
    // A point at the time of the last one revises that bar: the last one is no longer seen.
    if (!series.data.empty() && time && series.last_point_time == time) {
        const DataEntry& last = series.data.back();
        if (!last.load && (!last.names_legend || naming)) {
            drop(last.seq);
            series.data.pop_back();
        }
    }
    series.data.push_back({append(pending), false, naming, false});
    series.last_point_time = time;
}

void ReplayJournal::answered(std::string_view family, const Scalar& answer) {
    const auto found = slots_.find(std::string(family));
    if (found == slots_.end()) return;
    auto& waiting = found->second.entries;
    const std::string tag = answer_tag(answer);
    const auto first = std::find_if(waiting.begin(), waiting.end(), [&](const SlotEntry& entry) { return entry.tag == tag; });
    if (first == waiting.end()) return;
    drop(first->seq);
    waiting.erase(first);
}

void ReplayJournal::remove_indicator(const std::string& indicator, const std::optional<std::string>& chart,
                                     Pending* removal) {
    // Without a chart (the user's removal, reported without one), only an indicator whose
    // series are all on one chart can be told apart.
    std::optional<std::string> on_chart = chart;
    if (!on_chart) {
        for (const auto& [id, series] : series_) {
            if (!contains(series.indicators, indicator)) continue;
            if (on_chart && *on_chart != series.chart) return;
            on_chart = series.chart;
        }
        if (!on_chart) return;
    }
    bool unknown = false;
    for (auto series = series_.begin(); series != series_.end();) {
        const auto next = std::next(series);
        if (series->second.chart == *on_chart) {
            if (contains(series->second.indicators, indicator)) {
                remove_series(series);
            } else if (series->second.indicator_unknown) {
                unknown = true;
            }
        }
        series = next;
    }
    // A series the journal cannot place in or out of the group: the removal stays.
    if (unknown && removal != nullptr) append(*removal);
}

}  // namespace lumora
