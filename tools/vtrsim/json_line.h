// One JSON object per line, written field by field. Numbers are printed so that they read back
// exactly and texts are escaped byte by byte, so that the same run always gives the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vtr {

class JsonLine {
public:
    // Starts an object; fields follow with the calls below, end() closes it.
    JsonLine() : text_(1, '{') {}

    JsonLine& field(std::string_view name, double value);
    JsonLine& field(std::string_view name, float value) {
        return field(name, static_cast<double>(value));
    }
    JsonLine& field(std::string_view name, int64_t value);
    JsonLine& field(std::string_view name, int32_t value) {
        return field(name, static_cast<int64_t>(value));
    }
    JsonLine& field(std::string_view name, uint8_t value) {
        return field(name, static_cast<int64_t>(value));
    }
    JsonLine& field(std::string_view name, bool value) {
        return field(name, static_cast<int64_t>(value ? 1 : 0));
    }
    JsonLine& field(std::string_view name, std::string_view value);
    JsonLine& field(std::string_view name, const char* value) {
        return field(name, std::string_view(value));
    }
    JsonLine& field(std::string_view name, const std::string& value) {
        return field(name, std::string_view(value));
    }
    JsonLine& field(std::string_view name, std::span<const int32_t> values);
    // A value written as given (an array or object built by another JsonLine or by hand).
    JsonLine& raw(std::string_view name, std::string_view json);

    // The finished object without a line end.
    std::string end() const { return text_ + "}"; }

    // Shortest form that reads back to the same double: 17 significant digits; NaN and the
    // infinities are not JSON numbers and become null.
    static std::string number(double value);
    // A quoted JSON string. Bytes below 0x20, the quote, the backslash and bytes from 0x80 up
    // are escaped; a byte >= 0x80 becomes \u00XX of that byte, since the legacy texts are
    // single-byte and carry no UTF-8.
    static std::string quoted(std::string_view text);

private:
    void name(std::string_view n);
    std::string text_;
    bool first_ = true;
};

}  // namespace vtr
