// The settings file "vtrnative.cfg": plain text beside the save file, one "key = value" a line,
// '#' comments. It holds what the save file's format has no place for (bindings, controllers,
// display); the options the save file holds stay there. Reading is tolerant: an unknown key or
// a bad value costs only its own line, reported once, and every other line still counts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vtr {

inline constexpr const char* kSettingsFileName = "vtrnative.cfg";

// One setting the program knows: its key, the value it has when nothing sets it, one line of
// help (the file's comment above it and --help's text) and the test of a value (none: any).
struct SettingDefinition {
    std::string key;
    std::string defaultValue;
    std::string help;
    std::function<bool(const std::string& value)> valid;
};

// Value tests for the usual kinds.
std::function<bool(const std::string&)> settingIsBool();
std::function<bool(const std::string&)> settingIsInteger(long low, long high);
std::function<bool(const std::string&)> settingIsNumber(double low, double high);
std::function<bool(const std::string&)> settingIsOneOf(std::vector<std::string> choices);

class Settings {
public:
    // Adds a setting (a key defined twice keeps its first definition). Definitions come first,
    // then the file and the command line.
    void define(SettingDefinition definition);
    const std::vector<SettingDefinition>& definitions() const { return definitions_; }
    bool known(const std::string& key) const;

    // Applies the lines of a settings file. Returns one problem text per refused line
    // ("line N: ..."); those lines change nothing.
    std::vector<std::string> parse(std::string_view text);

    // Sets one value (a "key=value" of the command line or a screen's change). False, with the
    // reason in problem, when the key is unknown or the value fails its test.
    bool set(const std::string& key, const std::string& value, std::string* problem = nullptr);
    // Back to the definition's value.
    void reset(const std::string& key);
    // Sets a value for this run only (the command line's --set): it wins over the file's value
    // but format() keeps writing the file's, so a one-run choice never reaches the file. A later
    // set() or reset() of the key (the player's own change) ends it.
    bool setForRun(const std::string& key, const std::string& value,
                   std::string* problem = nullptr);

    // The value in force: for this run, set, read or the default ("" for an unknown key).
    const std::string& get(const std::string& key) const;
    bool getBool(const std::string& key) const;
    long getInteger(const std::string& key) const;
    double getNumber(const std::string& key) const;
    // True when the value was read or set rather than defaulted.
    bool isSet(const std::string& key) const {
        return values_.count(key) != 0 || runValues_.count(key) != 0;
    }

    // The whole file: a header, then every defined key in definition order with its help as a
    // comment; keys left at their default are written commented out, so the file shows them.
    std::string format() const;

private:
    const SettingDefinition* find(const std::string& key) const;
    bool check(const std::string& key, const std::string& value, std::string* problem) const;
    std::vector<SettingDefinition> definitions_;
    std::map<std::string, size_t> index_;
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> runValues_;
};

// Parses "key=value" (spaces around either allowed); false when there is no '=' or no key.
bool splitSetting(std::string_view text, std::string& key, std::string& value);

}  // namespace vtr
