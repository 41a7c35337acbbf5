/*
 * Builds the text of one JSON object by appending to a single string. Each field call goes through
 * name(), which places the comma and the quoted key, and then adds its value, so the fields come
 * out in call order. A repeated name is written twice, since nothing records the names already
 * used.
 */
#include "json_line.h"

#include <cmath>
#include <cstdio>

namespace vtr {

std::string JsonLine::number(double value) {
    if (!std::isfinite(value))
        return "null";
    // The longest result, such as -1.7976931348623157e+308, has 24 characters and fits. 0.1 is
    // printed as 0.10000000000000001.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

std::string JsonLine::quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

void JsonLine::name(std::string_view n) {
    if (!first_)
        text_ += ',';
    first_ = false;
    text_ += quoted(n);
    text_ += ':';
}

JsonLine& JsonLine::field(std::string_view n, double value) {
    name(n);
    text_ += number(value);
    return *this;
}

JsonLine& JsonLine::field(std::string_view n, int64_t value) {
    name(n);
    text_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::field(std::string_view n, std::string_view value) {
    name(n);
    text_ += quoted(value);
    return *this;
}

JsonLine& JsonLine::field(std::string_view n, std::span<const int32_t> values) {
    name(n);
    text_ += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i)
            text_ += ',';
        text_ += std::to_string(values[i]);
    }
    text_ += ']';
    return *this;
}

// The text goes in unchecked and unquoted, so it must already be one complete JSON value.
JsonLine& JsonLine::raw(std::string_view n, std::string_view json) {
    name(n);
    text_ += json;
    return *this;
}

}  // namespace vtr
