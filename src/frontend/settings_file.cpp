/*
 * Turns "key = value" text into checked settings and writes them back out. Definitions are
 * registered first, because check() refuses a key that has none, and parse(), set() and
 * setForRun() store a value only after check() passes it. Stored text lives in two maps, one for
 * lasting values and one for this run, and get() looks through them before falling back to the
 * default. Values stay strings throughout; the typed getters convert them again on each call with
 * the same helpers the value tests use.
 */
#include "frontend/settings_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vtr {
namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is stripped only here, at the back: parse() cuts at '\n', so a CRLF line
    // still ends in '\r'.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// 1 true, 0 false, -1 neither.
int boolValue(const std::string& value) {
    const std::string v = lower(value);
    if (v == "1" || v == "on" || v == "true" || v == "yes")
        return 1;
    if (v == "0" || v == "off" || v == "false" || v == "no")
        return 0;
    return -1;
}

// The whole string must be a base 10 number: "12x" fails because end stops at the 'x'. Empty text
// needs its own test, since strtol would leave end at the start, which is also the string's end.
// errno is cleared first because strtol sets it on overflow but does not reset it on success. On
// failure out is left alone.
bool parseInteger(const std::string& value, long& out) {
    if (value.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (errno != 0 || end != value.c_str() + value.size())
        return false;
    out = v;
    return true;
}

// Works like parseInteger, but strtod also accepts "inf" and "nan", so isfinite has to turn those
// away.
bool parseNumber(const std::string& value, double& out) {
    if (value.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(value.c_str(), &end);
    if (errno != 0 || end != value.c_str() + value.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// get() returns a reference, so its answer for an unknown key needs a string that outlives the
// call.
const std::string& emptyString() {
    static const std::string empty;
    return empty;
}

}  // namespace

std::function<bool(const std::string&)> settingIsBool() {
    return [](const std::string& v) { return boolValue(v) >= 0; };
}

std::function<bool(const std::string&)> settingIsInteger(long low, long high) {
    return [low, high](const std::string& v) {
        long n = 0;
        return parseInteger(v, n) && n >= low && n <= high;
    };
}

std::function<bool(const std::string&)> settingIsNumber(double low, double high) {
    return [low, high](const std::string& v) {
        double n = 0;
        return parseNumber(v, n) && n >= low && n <= high;
    };
}

// The match is exact, including case, unlike the on/off words, which boolValue lowers first.
std::function<bool(const std::string&)> settingIsOneOf(std::vector<std::string> choices) {
    return [choices = std::move(choices)](const std::string& v) {
        return std::find(choices.begin(), choices.end(), v) != choices.end();
    };
}

bool splitSetting(std::string_view text, std::string& key, std::string& value) {
    // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c". An empty value is
    // allowed; an empty key is not.
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return false;
    const std::string_view k = trim(text.substr(0, eq));
    if (k.empty())
        return false;
    key.assign(k);
    value.assign(trim(text.substr(eq + 1)));
    return true;
}

void Settings::define(SettingDefinition definition) {
    if (index_.count(definition.key))
        return;
    // The size before the push is the position the new definition will take. The key must be read
    // here, before the move below empties it. Positions stay right when the vector grows, whereas
    // pointers from find() do not survive a later define().
    index_[definition.key] = definitions_.size();
    definitions_.push_back(std::move(definition));
}

const SettingDefinition* Settings::find(const std::string& key) const {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &definitions_[it->second];
}

bool Settings::known(const std::string& key) const { return find(key) != nullptr; }

std::vector<std::string> Settings::parse(std::string_view text) {
    std::vector<std::string> problems;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so reported numbers match the file.
        ++lineNumber;
        line = trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        std::string key, value, problem;
        if (!splitSetting(line, key, value)) {
            problems.push_back("line " + std::to_string(lineNumber) + ": not \"key = value\"");
            continue;
        }
        // A file read again keeps this run's command-line values on top.
        if (check(key, value, &problem))
            values_[key] = value;
        else
            problems.push_back("line " + std::to_string(lineNumber) + ": " + problem);
    }
    return problems;
}

bool Settings::check(const std::string& key, const std::string& value, std::string* problem) const {
    const SettingDefinition* def = find(key);
    if (!def) {
        if (problem)
            *problem = "unknown setting \"" + key + "\"";
        return false;
    }
    // A line break is refused whatever the definition's test says, because format() writes one
    // line per setting and the rest would be read back as a separate line.
    if (value.find('\n') != std::string::npos || (def->valid && !def->valid(value))) {
        if (problem)
            *problem = "bad value \"" + value + "\" for " + key;
        return false;
    }
    return true;
}

bool Settings::set(const std::string& key, const std::string& value, std::string* problem) {
    if (!check(key, value, problem))
        return false;
    values_[key] = value;
    // Without this, get() would keep returning the run value and hide the new one.
    runValues_.erase(key);
    return true;
}

bool Settings::setForRun(const std::string& key, const std::string& value, std::string* problem) {
    if (!check(key, value, problem))
        return false;
    runValues_[key] = value;
    return true;
}

void Settings::reset(const std::string& key) {
    values_.erase(key);
    runValues_.erase(key);
}

const std::string& Settings::get(const std::string& key) const {
    if (const auto run = runValues_.find(key); run != runValues_.end())
        return run->second;
    const auto it = values_.find(key);
    if (it != values_.end())
        return it->second;
    const SettingDefinition* def = find(key);
    return def ? def->defaultValue : emptyString();
}

bool Settings::getBool(const std::string& key) const { return boolValue(get(key)) == 1; }

long Settings::getInteger(const std::string& key) const {
    long n = 0;
    // The 0 covers an unknown key, and also a default that is not a number, since define() does
    // not test defaults.
    return parseInteger(get(key), n) ? n : 0;
}

double Settings::getNumber(const std::string& key) const {
    double n = 0;
    return parseNumber(get(key), n) ? n : 0.0;
}

std::string Settings::format() const {
    std::string out =
        "# vtrnative settings: one \"key = value\" a line; '#' starts a comment.\n"
        "# Lines that start with '#' before a key show its default. The pilots and the\n"
        "# options of the options screens are kept in the save file, not here.\n";
    for (const SettingDefinition& def : definitions_) {
        out += "\n";
        if (!def.help.empty())
            out += "# " + def.help + "\n";
        // Only values_ is consulted, so a key that has just a run value is written as its
        // commented default. A value set equal to the default still gets an active line.
        const auto it = values_.find(def.key);
        if (it == values_.end())
            out += "# " + def.key + " = " + def.defaultValue + "\n";
        else
            out += def.key + " = " + it->second + "\n";
    }
    return out;
}

}  // namespace vtr
