#pragma once
// What the replay journal reads of a command line: a few top-level members (the action,
// the chart, the ids), the members of the top-level `data` object that identify what it
// changes (a bar's time, a marker's id, a price scale), and the names of the members of
// `data` and `options`. Nothing else of a line is read: the page stays the one place
// that interprets a command.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumora {

// One member's value as far as the journal reads it: scalars whole, arrays and objects
// by their kind only.
struct Scalar {
    enum class Kind : std::uint8_t { Absent, String, Number, True, False, Null, Object, Array };
    Kind kind = Kind::Absent;
    std::string text;  // a string decoded, a number as written

    bool present() const { return kind != Kind::Absent; }
    // As the page's `if (value)` sees it.
    bool truthy() const;
    // An identity under the page's strict comparison (===, Map keys): the string 7 and
    // the number 7 differ, the numbers 7 and 7.0 do not; an absent member is undefined.
    // None for an object or an array, which equal nothing but themselves.
    std::optional<std::string> identity() const;
    // The value as the page's String() writes it, for series ids, which are text;
    // none where the journal cannot tell (absent, an array).
    std::optional<std::string> as_text() const;
};

class CommandFacts {
public:
    // Top-level members read.
    enum Member : std::uint8_t {
        kAction, kChartId, kId, kSeriesId, kSeriesIdSnake, kMarkerId, kLineId, kIndicator,
        kHumanName, kIndicatorTypeName, kIndicatorType, kExtra, kData, kOptions, kToken, kMemberCount
    };
    // Members of the top-level `data` object read.
    enum DataMember : std::uint8_t { kTime, kDataId, kScaleId, kDataMemberCount };

    // Whether the line is one JSON object, as far as its structure shows: the values
    // passed over are checked for their strings and brackets only (a line the page
    // cannot parse does nothing, so a wrong "yes" costs only the line's room).
    bool is_object = false;
    // Names of the members of `data` and of `options`, when they are objects, in order.
    std::vector<std::string> data_keys;
    std::vector<std::string> options_keys;
    // A name among them was too long to keep: the lists are incomplete.
    bool keys_unreadable = false;

    // The member as read; absent when the line has none.
    const Scalar& operator[](Member member) const;
    const Scalar& operator[](DataMember member) const;
    // The member to read into, made absent-valued if the line had none before.
    Scalar& set(Member member);
    Scalar& set(DataMember member);
    void forget_data_members() { data_members_.clear(); }
    // The command's chart: its `chartId`, "chart-0" when absent; none when it is not text.
    std::optional<std::string> chart() const;
    // The first of `id`, `seriesId`, `series_id` that is set, as text; "" when none is
    // (every command without one addresses one and the same id-less series).
    std::optional<std::string> series() const;

private:
    // Only the members a line has, a few of the many read: a line waiting to be
    // delivered keeps its facts.
    std::vector<std::pair<Member, Scalar>> members_;
    std::vector<std::pair<DataMember, Scalar>> data_members_;
};

// Reads the facts of one line fed in pieces, as it arrives. Hand-written rather than a
// JSON library: a library parses every value (a 76 MB full load costs about what the
// page's own parse costs), or, like simdjson's on-demand reader, wants the whole line in
// one padded buffer with an index of four bytes per byte of it, where this passes over
// nested values looking only at quotes, backslashes and brackets, and keeps nothing
// but the few members read.
class FactScanner {
public:
    // Which actions need the names of the members of `data` and `options`; none are
    // kept for the others, when the action comes before them in the line (as it
    // usually does).
    using NamesWanted = bool (*)(std::string_view action);
    explicit FactScanner(NamesWanted names_wanted = nullptr) : names_wanted_(names_wanted) {}

    void feed(std::string_view bytes);
    // The facts of everything fed since the last finish; starts a new line.
    CommandFacts finish();

private:
    enum class State : std::uint8_t {
        BeforeObject, BeforeFirstKey, BeforeKey, InKey, BeforeColon, BeforeValue,
        InString, InNumber, InLiteral, InNested, AfterValue, AfterObject, Broken
    };
    void step(std::string_view bytes, std::size_t& at);
    void begin_value(char first);
    void end_value();
    void end_key();
    void after_object_member();
    Scalar* target();
    bool reads_value() const;
    bool names_wanted() const;

    NamesWanted names_wanted_;
    State state_ = State::BeforeObject;
    int level_ = 0;               // 1 in the top-level object, 2 in `data` or `options`
    std::size_t level2_member_ = 0;  // which top-level member holds the object at level 2
    std::string key_;             // the current key as written, or its start
    bool key_too_long_ = false;
    std::size_t member_ = 0;      // the top-level member being read (kMemberCount: none)
    std::size_t data_member_ = 0; // the data member being read (kDataMemberCount: none)
    std::string raw_;             // the value being read, as written
    bool capture_ = false;        // whether raw_ collects the value
    bool escaped_ = false;        // the last byte inside a string was a backslash
    bool nested_in_string_ = false;
    int nested_depth_ = 0;
    CommandFacts facts_;
};

}  // namespace lumora
