// The pilot save file "vtrnative.sav": a text file of one record per line, read tolerantly so
// that files of older versions, hand edits and damaged files give a usable roster.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "frontend/roster.h"

namespace vtr {

struct FrontEnd;

inline constexpr const char* kSaveFileName = "vtrnative.sav";

// Writes content to path as a whole, so that an interruption at any moment leaves the old file
// or the new one (the program's writer goes through a temporary file, flushed to disk, then
// renamed over the target). False when nothing was written.
using SaveWriter = std::function<bool(const std::string& path, std::string_view content)>;

// The file's text for the roster: pilot and pcareer lines for every slot that holds a pilot,
// then cur, opt and stats.
std::string formatRoster(const Roster& roster);

// Applies the records of text onto roster, which holds the defaults (or what was there before):
// what the text does not set is left alone. Never fails: unknown words are skipped, damaged
// records are ignored or end the reading, numbers are held to what their users can take.
void parseRoster(std::string_view text, Roster& roster);

// Reads the file at path onto roster; false (roster untouched) when it cannot be opened.
bool loadRoster(Roster& roster, const std::string& path);

// Writes the roster through write; false when the writer failed.
bool saveRoster(const Roster& roster, const std::string& path, const SaveWriter& write);

// The front end's own: its roster, its save path and its writer. saveRoster writes nothing
// while the front end is inactive or has no writer.
bool loadRoster(FrontEnd& fe);
bool saveRoster(FrontEnd& fe);

// Where the save file lives: in the program folder, unless that folder cannot be written and
// there is a per-user data folder (Linux: $XDG_DATA_HOME/vtrnative or
// ~/.local/share/vtrnative; empty elsewhere or when unknown). separator is the system's.
std::string chooseSavePath(const std::string& programFolder, bool programFolderWritable,
                           const std::string& userDataFolder, char separator);

}  // namespace vtr
