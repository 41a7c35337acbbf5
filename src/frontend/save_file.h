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
// records are ignored or end the reading, numbers are held to what their users can take. True
// when the text was read whole: every record as the writer writes it, and nothing cut off.
bool parseRoster(std::string_view text, Roster& roster);

// How a save file was read.
enum class SaveRead {
    Missing,  // there is none: the defaults stand
    Whole,    // read to its end, every record whole
    Damaged,  // read to its end, but not all of it could be used (cut, unknown or bad records)
    Refused,  // there, but not read to its end: no plain file, unreadable, or changed meanwhile
};

// Reads the file at path onto roster, streamed, so a file of any size is read and what stands at
// its front is kept whatever follows. What could be read is applied in every case.
SaveRead readRoster(Roster& roster, const std::string& path);
// The same, true when the file was read to its end (whole or damaged).
bool loadRoster(Roster& roster, const std::string& path);

// Writes the roster through write; false when the writer failed.
bool saveRoster(const Roster& roster, const std::string& path, const SaveWriter& write);

// What the front end uses, besides its writer, to keep a save file it could not read whole.
struct SaveFileServices {
    // Renames from to to unless something is at to already; false when nothing was renamed.
    std::function<bool(const std::string& from, const std::string& to)> moveAside;
    std::function<bool(const std::string& path)> exists;
    std::function<std::string()> timeStamp;  // "YYYYMMDD-HHMMSS"
    // One line for the user on standard error.
    std::function<void(const std::string& text)> warn;
};

// Where a save file that was not read whole is kept: path + ".damaged-" + stamp, with "-2",
// "-3" and so on when an earlier one holds that name.
std::string keptSaveName(const std::string& path, const std::string& stamp, int number);

// The front end's own: its roster, its save path and its writer. loadRoster reads the save path,
// or the older save when there is none there; a file not read whole is remembered, and moved
// aside (with a notice) before the first save would write over it: a save never replaces what
// was not read from it. saveRoster writes nothing while the front end is inactive or has no
// writer; a failed save is told on standard error once and shown by the screens until a save
// succeeds.
SaveRead loadRoster(FrontEnd& fe);
bool saveRoster(FrontEnd& fe);

// Where the save file lives: in the program folder, unless that folder cannot be written and
// there is a per-user data folder (Linux: $XDG_DATA_HOME/vtrnative or
// ~/.local/share/vtrnative; empty elsewhere or when unknown). separator is the system's.
std::string chooseSavePath(const std::string& programFolder, bool programFolderWritable,
                           const std::string& userDataFolder, char separator);

}  // namespace vtr
