// Hand-written on purpose: nlohmann::json::dump() prints numbers in another form
// (1e+21, 1.5e-07 and 1e-05 where the controller reads 1e21, 1.5e-7 and 0.00001), and no
// other JSON library prints exactly the form the controller reads, so the writer is ours.
// Parsing stays with nlohmann::json.
#include "json_text.hpp"

#include "utf8.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace lumora {
namespace {

void append_string(std::string& out, std::string_view text) {
    if (!is_valid_utf8(text)) {
        throw std::invalid_argument("string is not valid UTF-8");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
            }
        }
    }
    out += '"';
}

template <typename Integer>
void append_integer(std::string& out, Integer value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Shortest digits that read back to the same double, then laid out as plain decimal
// for decimal exponents -5..15 (1e-5 <= |x| < 1e16) and as d.ddde<exp> otherwise.
void append_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        // JSON has no text for these; write null as JSON.stringify does.
        out += "null";
        return;
    }
    if (std::signbit(value)) {
        out += '-';
        value = -value;
    }
    if (value == 0.0) {
        out += "0.0";
        return;
    }

    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto e_pos = scientific.find('e');

    std::string digits;  // significant digits without the decimal point
    for (const char c : scientific.substr(0, e_pos)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;  // value = d.ddd x 10^exponent
    const auto exponent_text = scientific.substr(e_pos + 1);
    const char* exponent_begin = exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0);
    std::from_chars(exponent_begin, exponent_text.data() + exponent_text.size(), exponent);

    const auto digit_count = static_cast<int>(digits.size());
    if (exponent >= -5 && exponent < 16) {
        if (exponent < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        } else if (digit_count > exponent + 1) {
            out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out.append(digits, static_cast<std::size_t>(exponent + 1));
        } else {
            out += digits;
            out.append(static_cast<std::size_t>(exponent + 1 - digit_count), '0');
            out += ".0";
        }
        return;
    }
    out += digits[0];
    if (digit_count > 1) {
        out += '.';
        out.append(digits, 1);
    }
    out += 'e';
    append_integer(out, exponent);
}

void append_value(std::string& out, const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null: out += "null"; break;
        case Type::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Type::number_integer: append_integer(out, value.get<std::int64_t>()); break;
        case Type::number_unsigned: append_integer(out, value.get<std::uint64_t>()); break;
        case Type::number_float: append_double(out, value.get<double>()); break;
        case Type::string: append_string(out, value.get_ref<const std::string&>()); break;
        case Type::array: {
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) {
                    out += ',';
                }
                first = false;
                append_value(out, element);
            }
            out += ']';
            break;
        }
        case Type::object: {
            // nlohmann::json keeps members in a std::map<std::string, ...>, whose order
            // is std::string's: byte-wise, comparing bytes as unsigned. So iteration
            // order already is the required key order.
            out += '{';
            bool first = true;
            for (auto member = value.begin(); member != value.end(); ++member) {
                if (!first) {
                    out += ',';
                }
                first = false;
                append_string(out, member.key());
                out += ':';
                append_value(out, member.value());
            }
            out += '}';
            break;
        }
        case Type::binary:
        case Type::discarded:
            throw std::invalid_argument("value has no JSON text");
    }
}

}  // namespace

std::string to_json_text(const nlohmann::json& value) {
    std::string out;
    append_value(out, value);
    return out;
}

}  // namespace lumora
