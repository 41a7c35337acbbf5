/*
 * Turns the roster into text made of a keyword followed by its values, and reads such text back.
 * formatRoster and parseRoster must agree on the order of the fields, since the values carry no
 * names. Reading goes through one Scanner whose position moves on with each successful read, and
 * numbers are brought into range before they are stored. Parsing writes over an existing roster,
 * so whatever the text does not mention keeps its former value. File access stays at the edges:
 * loadRoster fetches the bytes, and saveRoster hands the finished text to the writer it is given.
 */
#include "frontend/save_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "data/file_bytes.h"
#include "frontend/front_end.h"

namespace vtr {

namespace {

// A roster is a few hundred bytes; a file this big is no save file.
constexpr size_t kMaxSaveFileBytes = 16u << 20;
constexpr size_t kWordLength = 31;
constexpr size_t kFileNameLength = 63;
// The biggest value hours flown may hold: far beyond any career, small enough to print.
constexpr double kMaxHoursFlown = 1e9;

// A fixed set of characters, so the result does not depend on the C locale and a negative char
// needs no cast.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the text the way the C library's formatted input reads a stream: every conversion
// skips white space first, a failed conversion leaves the rest for the next read.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Up to max non-space characters; none at the end of the text.
    std::optional<std::string_view> word(size_t max) {
        skipSpace();
        const size_t start = pos_;
        // A longer word is cut at max and its remainder becomes the next word. The view returned
        // points into the scanned text, which has to outlive it.
        while (pos_ < text_.size() && pos_ - start < max && !isSpace(text_[pos_]))
            ++pos_;
        if (pos_ == start)
            return std::nullopt;
        return text_.substr(start, pos_ - start);
    }

    // A decimal integer with an optional sign; values beyond the i32 range are held at its
    // ends.
    std::optional<int32_t> integer() {
        skipSpace();
        // Works on a copy of the position, so a failed read consumes nothing but white space: a
        // lone "-" is still there for the next read.
        size_t p = pos_;
        bool negative = false;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        if (p >= text_.size() || !isDigit(text_[p]))
            return std::nullopt;
        int64_t value = 0;
        // One above the i32 maximum, so that -2147483648 can still be reached after the sign is
        // applied. Holding value here at every digit also keeps value * 10 far from overflowing 64
        // bits.
        constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        while (p < text_.size() && isDigit(text_[p])) {
            value = std::min<int64_t>(value * 10 + (text_[p] - '0'), limit);
            ++p;
        }
        // The whole run of digits is consumed even when the value was held: "99999999999" gives
        // 2147483647 and leaves no stray digits behind.
        pos_ = p;
        if (negative)
            value = -value;
        return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }

    // A decimal fraction with an optional exponent.
    std::optional<double> real() {
        skipSpace();
        size_t p = pos_;
        if (p < text_.size() && (text_[p] == '+' || text_[p] == '-'))
            ++p;
        const size_t mantissa = p;
        while (p < text_.size() && isDigit(text_[p]))
            ++p;
        if (p < text_.size() && text_[p] == '.') {
            ++p;
            while (p < text_.size() && isDigit(text_[p]))
                ++p;
        }
        // At least one digit is needed, before or after the point: ".5" and "5." pass, "." alone
        // does not.
        if (p == mantissa || (p == mantissa + 1 && text_[mantissa] == '.'))
            return std::nullopt;
        if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
            // The exponent is looked at with a second position and taken only if a digit follows;
            // "2e" reads as 2 and leaves the "e" for the next read.
            size_t q = p + 1;
            if (q < text_.size() && (text_[q] == '+' || text_[q] == '-'))
                ++q;
            if (q < text_.size() && isDigit(text_[q])) {
                while (q < text_.size() && isDigit(text_[q]))
                    ++q;
                p = q;
            }
        }
        const std::string_view number = text_.substr(pos_, p - pos_);
        pos_ = p;
        // from_chars takes no leading '+'.
        const bool plus = number.front() == '+';
        const char* first = number.data() + (plus ? 1 : 0);
        double value = 0;
        const std::from_chars_result r =
            std::from_chars(first, number.data() + number.size(), value);
        if (r.ec == std::errc::result_out_of_range) {
            // Too big or too small to hold: the magnitude tells which.
            const bool tiny = number.find_first_of("123456789") == std::string_view::npos ||
                              number.find("e-") != std::string_view::npos ||
                              number.find("E-") != std::string_view::npos;
            const bool negative = number.front() == '-';
            value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
        }
        return value;
    }

    // Up to count integers, stopping at the first that cannot be read; how many were read.
    template <size_t N>
    size_t integers(std::array<int32_t, N>& out, size_t count = N) {
        size_t n = 0;
        // Values read before a failure stay consumed, and the rest of out keeps what the caller
        // put there. The count returned lets callers either insist on a full record or accept a
        // short one.
        while (n < count && n < N) {
            const std::optional<int32_t> v = integer();
            if (!v)
                break;
            out[n++] = *v;
        }
        return n;
    }

private:
    void skipSpace() {
        while (pos_ < text_.size() && isSpace(text_[pos_]))
            ++pos_;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

bool validSlot(int32_t k) {
    return k >= 0 && k < kPilotSlotCount;
}

// Campaign positions are small numbers in any real file; held so that what is shown from them
// (campaign + 1, mission + 1) and the medal count stay in range.
void setPosition(PilotSlot& slot, int32_t campaign, int32_t mission) {
    // -1 has to survive the clamp, because holdsPilot takes a negative campaign to mean no
    // campaign.
    slot.campaign = std::clamp(campaign, -1, 999);
    slot.mission = std::clamp(mission, 0, 999);
}

int32_t percent(int32_t value) {
    return std::clamp(value, 0, 100);
}

void appendInt(std::string& out, int64_t value) {
    // The longest 64-bit number takes 20 characters with its sign, so to_chars cannot run out of
    // room here.
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

// "%f": six decimals, whatever the C locale says the decimal point is.
void appendFixed(std::string& out, double value) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    // Hours are clamped to 1e9 before they get here, which needs 17 characters; the fallback keeps
    // a number in the field, without which the stats record could not be read back.
    if (r.ec == std::errc())
        out.append(buffer, r.ptr);
    else
        out += "0.000000";
}

}  // namespace

std::string formatRoster(const Roster& roster) {
    std::string out;
    for (int i = 0; i < kPilotSlotCount; ++i) {
        const PilotSlot& slot = roster.slots[static_cast<size_t>(i)];
        // Empty slots leave no trace in the text, so loading it does not clear those slots in the
        // roster being filled.
        if (!holdsPilot(slot))
            continue;
        std::string name = cleanPilotName(slot.name);
        // The name is read back as a single word, so its spaces are stored as underscores. An
        // underscore in the name itself comes back as a space.
        std::replace(name.begin(), name.end(), ' ', '_');
        // With no name in the line, the reader would take the following "pcareer" as the name and
        // then pass over the career numbers as unknown words.
        if (name.empty())
            name = "PILOT";
        out += "pilot ";
        // Slot, campaign, mission, finished and highest campaign: parseRoster picks them up as
        // v[0] to v[4].
        for (const int64_t v : {int64_t{i}, int64_t{slot.campaign}, int64_t{slot.mission},
                                int64_t{slot.finished ? 1 : 0}, int64_t{slot.highestCampaign}}) {
            appendInt(out, v);
            out += ' ';
        }
        out += name;
        // The slot number is repeated because the reader treats the career as a record of its own,
        // not as part of the pilot line before it.
        out += "\npcareer ";
        appendInt(out, i);
        for (const int32_t v : slot.career) {
            out += ' ';
            appendInt(out, v);
        }
        out += '\n';
    }
    out += "cur ";
    appendInt(out, roster.currentPilot);
    const Options& o = roster.options;
    out += "\nopt";
    // The order is fixed by position: highDetail is the fourth value and controller the fifth,
    // read back as v[3] and v[4].
    for (const int64_t v : {int64_t{o.soundVolume}, int64_t{o.musicVolume}, int64_t{o.viewDistance},
                            int64_t{o.highDetail}, int64_t{o.controller}, int64_t{o.fullscreen},
                            int64_t{o.gEffects}, int64_t{o.hdModels}}) {
        out += ' ';
        appendInt(out, v);
    }
    const AllTimeStats& s = roster.stats;
    out += "\nstats";
    for (const int64_t v : {int64_t{s.kills}, int64_t{s.crashes}, int64_t{s.missionsFlown},
                            int64_t{s.missionsWon}, int64_t{s.missilesFired}}) {
        out += ' ';
        appendInt(out, v);
    }
    out += ' ';
    appendFixed(out,
                std::isfinite(s.hoursFlown) ? std::clamp(s.hoursFlown, 0.0, kMaxHoursFlown) : 0.0);
    out += '\n';
    return out;
}

// Works word by word, so line ends mean no more than spaces and an unknown word is passed over. A
// bad "pilot" or "slot" record is skipped and reading goes on; a bad career or stats record ends
// the reading. Either way, what was stored before it stays in the roster.
void parseRoster(std::string_view text, Roster& roster) {
    Scanner in(text);
    while (const std::optional<std::string_view> word = in.word(kWordLength)) {
        if (*word == "pilot") {
            std::array<int32_t, 5> v{};
            if (in.integers(v) != v.size())
                continue;
            const std::optional<std::string_view> name = in.word(kFileNameLength);
            // The name is read before the slot number is checked, so that a record with a bad slot
            // is consumed whole and its name is not taken for a keyword.
            if (!name || !validSlot(v[0]))
                continue;
            PilotSlot& slot = roster.slots[static_cast<size_t>(v[0])];
            setPosition(slot, v[1], v[2]);
            slot.finished = v[3] != 0;
            slot.highestCampaign = std::clamp(v[4], 0, 999);
            std::string spaced(*name);
            // Underscores become spaces before cleaning, undoing what formatRoster did.
            std::replace(spaced.begin(), spaced.end(), '_', ' ');
            slot.name = cleanPilotName(spaced);
        } else if (*word == "pcareer" || *word == "career") {
            // "career" carries no slot number and goes to slot 0; "pcareer" names its slot first.
            int32_t k = 0;
            if (*word == "pcareer") {
                const std::optional<int32_t> slot = in.integer();
                if (!slot || !validSlot(*slot))
                    return;
                k = *slot;
            }
            // Read into a local array first, so a record that breaks off leaves the slot's career
            // as it was rather than half replaced.
            std::array<int32_t, kCareerValueCount> career{};
            if (in.integers(career) != career.size())
                return;
            roster.slots[static_cast<size_t>(k)].career = career;
        } else if (*word == "slot") {
            std::array<int32_t, 3> v{};
            if (in.integers(v) != v.size() || !validSlot(v[0]))
                continue;
            PilotSlot& slot = roster.slots[static_cast<size_t>(v[0])];
            setPosition(slot, v[1], v[2]);
            // This record has no name in it, so one is made from the slot number: slot 2 becomes
            // "PILOT 3".
            slot.name = "PILOT " + std::to_string(v[0] + 1);
        } else if (*word == "medals") {
            // The number is read and dropped; nothing in the roster takes it.
            in.integer();
        } else if (*word == "cur") {
            if (const std::optional<int32_t> cur = in.integer())
                roster.currentPilot = (*cur >= -1 && *cur < kPilotSlotCount) ? *cur : -1;
        } else if (*word == "opt") {
            std::array<int32_t, 8> v{};
            // A short record is accepted here: the three leading values are applied one by one as
            // far as they go.
            const size_t n = in.integers(v);
            Options& o = roster.options;
            if (n > 0)
                o.soundVolume = percent(v[0]);
            if (n > 1)
                o.musicVolume = percent(v[1]);
            if (n > 2)
                o.viewDistance = percent(v[2]);
            // Detail and controller are taken together or not at all, so with four values the
            // fourth is ignored. Once five are there, the missing ones are set to the defaults of
            // Options, not left as they were: five values give no full screen, G effects on and no
            // HD models.
            if (n > 4) {
                o.controller = v[4];
                o.highDetail = v[3] != 0;
                o.fullscreen = n > 5 ? v[5] != 0 : false;
                o.gEffects = n > 6 ? v[6] != 0 : true;
                o.hdModels = n > 7 ? v[7] != 0 : false;
            }
        } else if (*word == "stats") {
            std::array<int32_t, 5> v{};
            // Nothing is stored until all five counts and the hours have been read, so the
            // statistics change as a whole or not at all.
            if (in.integers(v) != v.size())
                return;
            const std::optional<double> hours = in.real();
            if (!hours)
                return;
            AllTimeStats& s = roster.stats;
            s.kills = v[0];
            s.crashes = v[1];
            s.missionsFlown = v[2];
            s.missionsWon = v[3];
            s.missilesFired = v[4];
            // An hours field such as "1e999" is read as infinity and ends up as kMaxHoursFlown;
            // negative hours become 0.
            s.hoursFlown = std::isfinite(*hours) ? std::clamp(*hours, 0.0, kMaxHoursFlown)
                                                 : (*hours > 0 ? kMaxHoursFlown : 0.0);
        }
    }
}

bool loadRoster(Roster& roster, const std::string& path) {
    // Only a regular file is read: a pipe or a device named like the save would never end.
    std::vector<uint8_t> bytes;
    // On failure the roster has not been touched yet, so the caller keeps the values it had.
    if (!readFileBytes(path, bytes, kMaxSaveFileBytes))
        return false;
    parseRoster(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                roster);
    // True means the file could be read, not that it held any usable record.
    return true;
}

// The text is built in full before the writer sees it, and the writer's own answer is passed back.
// With no writer or no path nothing is attempted.
bool saveRoster(const Roster& roster, const std::string& path, const SaveWriter& write) {
    if (!write || path.empty())
        return false;
    return write(path, formatRoster(roster));
}

bool loadRoster(FrontEnd& fe) {
    return loadRoster(fe.roster, fe.savePath);
}

bool saveRoster(FrontEnd& fe) {
    // An inactive front end does not write, so its roster cannot replace the file; loading has no
    // such condition.
    if (!fe.active)
        return false;
    return saveRoster(fe.roster, fe.savePath, fe.writeFile);
}

std::string chooseSavePath(const std::string& programFolder, bool programFolderWritable,
                           const std::string& userDataFolder, char separator) {
    // With no user data folder the program folder is used even if it is not writable, so there is
    // still a path to try. The separator is added without a look at the folder's end, so the
    // folder is expected without one.
    const std::string& folder =
        (programFolderWritable || userDataFolder.empty()) ? programFolder : userDataFolder;
    return folder + separator + kSaveFileName;
}

}  // namespace vtr
