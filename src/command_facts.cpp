/*
 * Reads one JSON command object, fed in parts of any size, into CommandFacts without building a
 * parse tree. FactScanner::step drives a byte state machine. At level 1 it matches member names
 * against kMemberNames and keeps their scalar values. A `data` or `options` object becomes level
 * 2, where key names are collected and the data members time, id and scaleId are kept. Any other
 * array or object is skipped by counting brackets outside strings. Call feed for each part, then
 * finish once per line; Scalar's truthy, identity and as_text then read kept values the JavaScript
 * way.
 */
#include "command_facts.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "lone_surrogates.hpp"

namespace lumora {
namespace {

// The index of a name here is its CommandFacts::Member value, since end_key stores the index and
// target casts it back, so the order must match that enum.
constexpr std::string_view kMemberNames[CommandFacts::kMemberCount] = {
    "action",    "chartId",   "id",
    "seriesId",  "series_id", "marker_id",
    "line_id",   "indicator", "humanName",
    "indicatorTypeName", "indicatorType", "extra",
    "data",      "options", "token",
};
// Likewise indexed by CommandFacts::DataMember.
constexpr std::string_view kDataMemberNames[CommandFacts::kDataMemberCount] = {"time", "id", "scaleId"};
// Keys are kept as written up to this length: enough for any name read, escaped.
constexpr std::size_t kLongestKeyKept = 256;

// The bytes that end a run of bytes passed over: inside a nested value, outside its
// strings; and inside a string.
constexpr std::array<bool, 256> stops(std::string_view bytes) {
    // True exactly at the listed bytes, indexed by the byte as unsigned so bytes above 0x7F index
    // 128 to 255 instead of going negative.
    std::array<bool, 256> table{};
    for (const char c : bytes) table[static_cast<unsigned char>(c)] = true;
    return table;
}
// Outside strings only quotes and brackets change the nesting count.
constexpr auto kNestedStops = stops("\"{}[]");
// Inside a string only its closing quote and the backslash that escapes the next byte matter.
constexpr auto kStringStops = stops("\"\\");

// JSON's four whitespace bytes; no other byte is skipped between tokens.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The text of a JSON string from what stands between its quotes, by the JSON reader;
// none when it is no string. A lone surrogate becomes U+FFFD, as everywhere the host
// turns text into UTF-8.
std::optional<std::string> decode_string(std::string_view raw) {
    // Without a backslash the bytes are returned as they stand, with no further check.
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    std::string quoted;
    quoted.reserve(raw.size() + 2);
    quoted += '"';
    quoted += raw;
    quoted += '"';
    // When the repair yields a new copy, that copy is what gets parsed.
    if (auto repaired = with_lone_surrogates_replaced(quoted)) quoted = std::move(*repaired);
    // With exceptions off, malformed input parses to a discarded value, which is no string, so a
    // bad escape such as \q yields none.
    const auto parsed = nlohmann::json::parse(quoted, nullptr, false);
    if (!parsed.is_string()) return std::nullopt;
    return parsed.get<std::string>();
}

std::optional<double> number_value(const std::string& text) {
    double value = 0;
    // The whole text must be consumed: "12abc", "" and "-" all give none.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A number as the page's String() writes it, for whole numbers, which ids are; other
// numbers in the shortest form that reads back, which names the same value.
std::string number_text(const std::string& written) {
    // A whole number written plainly, as times and most ids are, is its own text.
    const bool plain = !written.empty() && written.size() < 16 && (written[0] != '0' || written.size() == 1) &&
                       written.find_first_not_of("0123456789") == std::string::npos;
    // For example "1600000060" is returned untouched; "007", "1e3" and "1.0" are not plain and go
    // on to be read as numbers.
    if (plain) return written;
    const auto value = number_value(written);
    // Text that does not read as a number is kept as written.
    if (!value) return written;
    // Covers -0 too, so "-0" and "0.0" both name "0".
    if (*value == 0) return "0";
    char buffer[64];
    // Whole values below 1e21 print without exponent: "1e3" gives "1000", "1.0" gives "1".
    if (std::trunc(*value) == *value && std::fabs(*value) < 1e21) {
        std::snprintf(buffer, sizeof buffer, "%.0f", *value);
        return buffer;
    }
    // Shortest round-trip form otherwise: "0.50" gives "0.5", "1e21" gives "1e+21".
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return error == std::errc{} ? std::string(buffer, end) : written;
}

}  // namespace

// A number whose text does not parse counts as true; one that parses is false only at zero. True,
// Object and Array are true, and every other kind, such as False, Null and Absent, is false.
bool Scalar::truthy() const {
    switch (kind) {
        case Kind::String: return !text.empty();
        case Kind::Number: {
            const auto value = number_value(text);
            return !value || (*value != 0 && !std::isnan(*value));
        }
        case Kind::True:
        case Kind::Object:
        case Kind::Array: return true;
        default: return false;
    }
}

// A key that keeps kinds apart: string "1" is "s1" while numbers 1 and 1.0 are both "n1". Arrays
// and objects have no key.
std::optional<std::string> Scalar::identity() const {
    switch (kind) {
        case Kind::String: return "s" + text;
        case Kind::Number: return "n" + number_text(text);
        case Kind::True: return "t";
        case Kind::False: return "f";
        case Kind::Null: return "z";
        case Kind::Absent: return "u";  // undefined, a key like any other
        default: return std::nullopt;
    }
}

// Arrays and absent values have no text.
std::optional<std::string> Scalar::as_text() const {
    switch (kind) {
        case Kind::String: return text;
        case Kind::Number: return number_text(text);
        case Kind::True: return "true";
        case Kind::False: return "false";
        case Kind::Null: return "null";
        case Kind::Object: return "[object Object]";
        default: return std::nullopt;
    }
}

namespace {

// Linear search, as a command holds few members; a missing key yields one shared
// default-constructed Scalar.
template <typename Key>
const Scalar& find_member(const std::vector<std::pair<Key, Scalar>>& members, Key key) {
    static const Scalar absent;
    for (const auto& [each, value] : members) {
        if (each == key) return value;
    }
    return absent;
}

// An existing entry is returned as it is, so a repeated member overwrites the value stored for the
// earlier one.
template <typename Key>
Scalar& set_member(std::vector<std::pair<Key, Scalar>>& members, Key key, std::size_t room) {
    for (auto& [each, value] : members) {
        if (each == key) return value;
    }
    // One allocation for what a command usually has: the scan runs for every line read.
    if (members.empty()) members.reserve(room);
    return members.emplace_back(key, Scalar{}).second;
}

}  // namespace

const Scalar& CommandFacts::operator[](Member member) const {
    return find_member(members_, member);
}

const Scalar& CommandFacts::operator[](DataMember member) const {
    return find_member(data_members_, member);
}

Scalar& CommandFacts::set(Member member) {
    return set_member(members_, member, 6);
}

Scalar& CommandFacts::set(DataMember member) {
    return set_member(data_members_, member, kDataMemberCount);
}

// An absent chartId means "chart-0"; a present one that is not a string gives none.
std::optional<std::string> CommandFacts::chart() const {
    const Scalar& chart_id = (*this)[kChartId];
    if (!chart_id.present()) return "chart-0";
    if (chart_id.kind != Scalar::Kind::String) return std::nullopt;
    return chart_id.text;
}

// The first truthy of id, seriesId and series_id wins: id "" with seriesId 7 gives "7". A truthy
// array gives none, and when none is truthy the result is "undefined".
std::optional<std::string> CommandFacts::series() const {
    for (const Member field : {kId, kSeriesId, kSeriesIdSnake}) {
        if ((*this)[field].truthy()) return (*this)[field].as_text();
    }
    return "undefined";
}

// step always either consumes bytes or changes state, and every state is kept in members, so a
// token may be split across any two parts.
void FactScanner::feed(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) step(bytes, at);
}

// Calling this creates the entry, so it is only called once a value of that kind is known; members
// not listed, and level-2 members of `options`, have no slot.
Scalar* FactScanner::target() {
    if (level_ == 1 && member_ < CommandFacts::kMemberCount) {
        return &facts_.set(static_cast<CommandFacts::Member>(member_));
    }
    if (level_ == 2 && level2_member_ == CommandFacts::kData && data_member_ < CommandFacts::kDataMemberCount) {
        return &facts_.set(static_cast<CommandFacts::DataMember>(data_member_));
    }
    return nullptr;
}

// The filter only sees `action` if it came earlier in the line; until then the action is not a
// string and names are kept.
bool FactScanner::names_wanted() const {
    const Scalar& action = facts_[CommandFacts::kAction];
    return names_wanted_ == nullptr || action.kind != Scalar::Kind::String || names_wanted_(action.text);
}

// The same conditions as target, asked without creating an entry, so string bytes are buffered
// only for values that will be kept.
bool FactScanner::reads_value() const {
    return (level_ == 1 && member_ < CommandFacts::kMemberCount) ||
           (level_ == 2 && level2_member_ == CommandFacts::kData && data_member_ < CommandFacts::kDataMemberCount);
}

void FactScanner::end_key() {
    std::optional<std::string> name;
    if (!key_too_long_) {
        // Most names hold no escape: compared as written, without a copy.
        if (level_ == 1 && key_.find('\\') == std::string::npos) {
            member_ = CommandFacts::kMemberCount;
            for (std::size_t i = 0; i < CommandFacts::kMemberCount; ++i) {
                if (key_ == kMemberNames[i]) member_ = i;
            }
            key_.clear();
            state_ = State::BeforeColon;
            return;
        }
        name = decode_string(key_);
    }
    if (level_ == 1) {
        member_ = CommandFacts::kMemberCount;
        for (std::size_t i = 0; name && i < CommandFacts::kMemberCount; ++i) {
            if (*name == kMemberNames[i]) member_ = i;
        }
    } else {
        data_member_ = CommandFacts::kDataMemberCount;
        // Key names are collected for both `data` and `options`, but only `data` members have
        // values kept.
        auto& keys = level2_member_ == CommandFacts::kData ? facts_.data_keys : facts_.options_keys;
        // Also reached as none when the escapes fail to decode, which likewise marks the keys
        // unreadable.
        if (name) {
            for (std::size_t i = 0; level2_member_ == CommandFacts::kData && i < CommandFacts::kDataMemberCount; ++i) {
                if (*name == kDataMemberNames[i]) data_member_ = i;
            }
            if (names_wanted()) {
                if (keys.empty()) keys.reserve(8);
                keys.push_back(std::move(*name));
            }
        } else {
            // A name too long to keep cannot be compared: no list of names is given.
            facts_.keys_unreadable = true;
        }
    }
    key_.clear();
    key_too_long_ = false;
    state_ = State::BeforeColon;
}

void FactScanner::begin_value(char first) {
    // A new value for `data` or `options` discards what an earlier one of the same name left.
    if (level_ == 1 && (member_ == CommandFacts::kData || member_ == CommandFacts::kOptions)) {
        // A later member of the same name replaces an earlier one, as in the page's parse.
        if (member_ == CommandFacts::kData) {
            facts_.forget_data_members();
            facts_.data_keys.clear();
        } else {
            facts_.options_keys.clear();
        }
    }
    raw_.clear();
    // raw_ is cleared above so no bytes from an earlier value carry over.
    capture_ = reads_value();
    // Arrays and objects are read by their kind only, known from their first byte.
    Scalar* into = first == '{' || first == '[' ? target() : nullptr;
    switch (first) {
        case '"':
            state_ = State::InString;
            return;
        case '{':
            // Only an object under `data` or `options` is entered; any other object, at either
            // level, is skipped whole.
            if (into) *into = {Scalar::Kind::Object, {}};
            if (level_ == 1 && (member_ == CommandFacts::kData || member_ == CommandFacts::kOptions)) {
                level_ = 2;
                level2_member_ = member_;
                state_ = State::BeforeFirstKey;
                return;
            }
            state_ = State::InNested;
            nested_depth_ = 1;
            return;
        case '[':
            // An array, even under `data`, is never entered: the candles of a full load pass
            // through the InNested skip.
            if (into) *into = {Scalar::Kind::Array, {}};
            state_ = State::InNested;
            nested_depth_ = 1;
            return;
        case 't':
        case 'f':
        case 'n':
            raw_ += first;
            state_ = State::InLiteral;
            return;
        default:
            if (first == '-' || (first >= '0' && first <= '9')) {
                raw_ += first;
                state_ = State::InNumber;
                return;
            }
            // Any other first byte, such as a closing brace after a colon, breaks the line.
            state_ = State::Broken;
    }
}

void FactScanner::end_value() {
    state_ = State::AfterValue;
    capture_ = false;
}

// A closing brace at level 1 ends the top object; anything but whitespace after it then breaks the
// line.
void FactScanner::after_object_member() {
    // A closing brace at level 2 ends the value of `data` or `options` in the top object.
    if (level_ == 2) {
        level_ = 1;
        // member_ is restored so the level-1 state is as if the value had just ended.
        member_ = level2_member_;
        end_value();
    } else {
        state_ = State::AfterObject;
    }
}

void FactScanner::step(std::string_view bytes, std::size_t& at) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    // Each call handles one token or one run of bytes and returns when the part is exhausted or
    // the state has moved on.
    switch (state_) {
        case State::BeforeObject:
        case State::BeforeFirstKey:
        case State::BeforeKey:
        case State::BeforeColon:
        case State::BeforeValue:
        case State::AfterValue:
        case State::AfterObject: {
            while (at < size && is_space(data[at])) ++at;
            if (at == size) return;
            const char c = data[at++];
            if (state_ == State::BeforeObject) {
                if (c == '{') {
                    level_ = 1;
                    state_ = State::BeforeFirstKey;
                } else {
                    state_ = State::Broken;
                }
            } else if (state_ == State::BeforeFirstKey || state_ == State::BeforeKey) {
                if (c == '"') {
                    state_ = State::InKey;
                } else if (c == '}' && state_ == State::BeforeFirstKey) {
                    after_object_member();
                } else {
                    state_ = State::Broken;
                }
            } else if (state_ == State::BeforeColon) {
                state_ = c == ':' ? State::BeforeValue : State::Broken;
            } else if (state_ == State::BeforeValue) {
                begin_value(c);
            } else if (state_ == State::AfterValue) {
                if (c == ',') {
                    state_ = State::BeforeKey;
                } else if (c == '}') {
                    after_object_member();
                } else {
                    state_ = State::Broken;
                }
            } else {
                state_ = State::Broken;  // text after the object
            }
            return;
        }
        case State::InKey: {
            const std::size_t start = at;
            // escaped_ lives across parts, so a backslash ending one part still escapes a quote
            // opening the next.
            while (at < size && (escaped_ || data[at] != '"')) {
                escaped_ = !escaped_ && data[at] == '\\';
                ++at;
            }
            if (!key_too_long_) {
                key_.append(data + start, at - start);
                // Once past the limit the name stops growing but is still scanned to its closing
                // quote.
                if (key_.size() > kLongestKeyKept) key_too_long_ = true;
            }
            if (at == size) return;
            ++at;  // the closing quote
            end_key();
            return;
        }
        case State::InString: {
            const std::size_t start = at;
            while (at < size) {
                const char c = data[at];
                if (escaped_) {
                    escaped_ = false;
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    break;
                }
                ++at;
            }
            if (capture_) raw_.append(data + start, at - start);
            if (at == size) return;
            ++at;
            // The buffered bytes are decoded only for a kept value; a decode failure breaks the
            // line.
            if (Scalar* into = target()) {
                auto text = decode_string(raw_);
                if (!text) {
                    state_ = State::Broken;
                    return;
                }
                *into = {Scalar::Kind::String, std::move(*text)};
            }
            end_value();
            return;
        }
        case State::InNumber:
        case State::InLiteral: {
            const bool number = state_ == State::InNumber;
            while (at < size) {
                const char c = data[at];
                // Number bytes are accepted loosely, for example "1-2"; the text is kept and only
                // read as a number where it is used.
                const bool part = number ? (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' ||
                                               c == '-'
                                         : c >= 'a' && c <= 'z';
                if (!part) break;
                raw_ += c;
                ++at;
            }
            // A number or literal reaching the end of the part may continue in the next; it ends
            // at the first byte not part of it, which is left for AfterValue to read.
            if (at == size) return;
            Scalar value;
            if (number) {
                value = {Scalar::Kind::Number, raw_};
            } else if (raw_ == "true") {
                value.kind = Scalar::Kind::True;
            } else if (raw_ == "false") {
                value.kind = Scalar::Kind::False;
            } else if (raw_ == "null") {
                value.kind = Scalar::Kind::Null;
            } else {
                state_ = State::Broken;
                return;
            }
            if (Scalar* into = target()) *into = std::move(value);
            end_value();
            return;
        }
        case State::InNested: {
            // The hot path: a full load passes through here. Only quotes, backslashes
            // inside strings and brackets outside them matter; the rest is skipped a
            // table look-up a byte.
            while (at < size) {
                if (nested_in_string_) {
                    if (escaped_) {
                        escaped_ = false;
                        ++at;
                        continue;
                    }
                    while (at < size && !kStringStops[static_cast<unsigned char>(data[at])]) ++at;
                    if (at == size) return;
                    // A backslash keeps the scan in the string with the next byte skipped; a quote
                    // leaves the string.
                    escaped_ = data[at] == '\\';
                    nested_in_string_ = escaped_;
                    ++at;
                    continue;
                }
                while (at < size && !kNestedStops[static_cast<unsigned char>(data[at])]) ++at;
                if (at == size) return;
                const char c = data[at++];
                if (c == '"') {
                    nested_in_string_ = true;
                } else if (c == '{' || c == '[') {
                    ++nested_depth_;
                } else if (--nested_depth_ == 0) {
                    end_value();
                    return;
                }
            }
            return;
        }
        case State::Broken:
            // The rest of the part is dropped, and the state stays Broken until finish.
            at = size;
            return;
    }
}

CommandFacts FactScanner::finish() {
    // True only when the top object closed and nothing but whitespace followed; a line cut short
    // or broken gives false.
    facts_.is_object = state_ == State::AfterObject;
    CommandFacts facts = std::move(facts_);
    // A new line, with the buffers of the last one.
    std::string key = std::move(key_);
    std::string raw = std::move(raw_);
    *this = FactScanner(names_wanted_);
    key_ = std::move(key);
    raw_ = std::move(raw);
    key_.clear();
    raw_.clear();
    return facts;
}

}  // namespace lumora
