#include "frontend/save_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "frontend/front_end.h"

namespace vtr {

namespace {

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

// Hands out the next piece of a text: up to size bytes into buffer; 0 at its end.
using TextSource = std::function<size_t(char* buffer, size_t size)>;

// Reads the text the way the C library's formatted input reads a stream: every conversion
// skips white space first, a failed conversion leaves the rest for the next read. The text is
// either whole in memory or streamed from a source a piece at a time, so a file of any size is
// read with a small buffer (only what a conversion looks ahead is held).
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : text_(text), last_(text.empty() ? '\0' : text.back()) {}
    explicit Scanner(TextSource source) : source_(std::move(source)) {}

    // Up to max non-space characters; none at the end of the text.
    std::optional<std::string> word(size_t max) {
        skipSpace();
        std::string out;
        char c = 0;
        while (out.size() < max && peek(0, c) && !isSpace(c)) {
            out.push_back(c);
            ++pos_;
        }
        if (out.empty())
            return std::nullopt;
        return out;
    }

    // A decimal integer with an optional sign; values beyond the i32 range are held at its
    // ends.
    std::optional<int32_t> integer() {
        skipSpace();
        size_t k = 0;
        bool negative = false;
        char c = 0;
        if (peek(0, c) && (c == '+' || c == '-')) {
            negative = c == '-';
            k = 1;
        }
        if (!peek(k, c) || !isDigit(c))
            return std::nullopt;
        pos_ += k;
        int64_t value = 0;
        constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        while (peek(0, c) && isDigit(c)) {
            value = std::min<int64_t>(value * 10 + (c - '0'), limit);
            ++pos_;
        }
        if (negative)
            value = -value;
        return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    }

    // A decimal fraction with an optional exponent.
    std::optional<double> real() {
        skipSpace();
        size_t k = 0;
        bool negative = false;
        char c = 0, d = 0;
        if (peek(0, c) && (c == '+' || c == '-')) {
            negative = c == '-';
            k = 1;
        }
        // A digit, or a point with a digit after it, must start the number.
        if (!peek(k, c) || !(isDigit(c) || (c == '.' && peek(k + 1, d) && isDigit(d))))
            return std::nullopt;
        pos_ += k;
        // Digits past what a double can tell apart are counted, not kept: a number of a
        // million digits costs no memory.
        constexpr size_t kKeptDigits = 800;
        std::string whole, fraction;
        int64_t exponent = 0;
        while (peek(0, c) && isDigit(c)) {
            ++pos_;
            if (whole.empty() && c == '0')
                continue;  // leading zeros say nothing
            if (whole.size() < kKeptDigits)
                whole.push_back(c);
            else
                exponent = std::min<int64_t>(exponent + 1, kExponentLimit);
        }
        if (peek(0, c) && c == '.') {
            ++pos_;
            while (peek(0, c) && isDigit(c)) {
                ++pos_;
                if (fraction.size() < kKeptDigits)
                    fraction.push_back(c);
            }
        }
        if (peek(0, c) && (c == 'e' || c == 'E')) {
            size_t e = 1;
            bool below = false;
            if (peek(1, d) && (d == '+' || d == '-')) {
                below = d == '-';
                e = 2;
            }
            if (peek(e, d) && isDigit(d)) {
                pos_ += e;
                int64_t written = 0;
                while (peek(0, c) && isDigit(c)) {
                    written = std::min<int64_t>(written * 10 + (c - '0'), kExponentLimit);
                    ++pos_;
                }
                exponent = std::clamp<int64_t>(exponent + (below ? -written : written),
                                               -kExponentLimit, kExponentLimit);
            }
        }
        std::string number = whole.empty() ? std::string("0") : whole;
        if (!fraction.empty())
            number += "." + fraction;
        number += "e" + std::to_string(exponent);
        double value = 0;
        const std::from_chars_result r =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (r.ec == std::errc::result_out_of_range) {
            // Too big or too small to hold: the exponent tells which.
            const bool tiny = number.find_first_of("123456789") == std::string::npos ||
                              number.find("e-") != std::string::npos;
            value = tiny ? 0.0 : HUGE_VAL;
        }
        return negative ? -value : value;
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

    // The text's last character so far (at its end: its very last); '\0' for none.
    char lastCharacter() const { return last_; }
    // A streamed source failed before its end.
    bool sourceFailed() const { return sourceFailed_; }
    void markSourceFailed() { sourceFailed_ = true; }

private:
    static constexpr int64_t kExponentLimit = 100000;
    static constexpr size_t kPiece = 64 * 1024;

    void skipSpace() {
        char c = 0;
        while (peek(0, c) && isSpace(c))
            ++pos_;
    }

    // The character k places ahead, fetching more of a streamed text when needed.
    bool peek(size_t k, char& c) {
        while (pos_ + k >= text_.size()) {
            if (!refill())
                return false;
        }
        c = text_[pos_ + k];
        return true;
    }

    bool refill() {
        if (!source_)
            return false;
        // What has been read is dropped; only the look-ahead stays.
        buffer_.erase(0, pos_);
        pos_ = 0;
        const size_t have = buffer_.size();
        buffer_.resize(have + kPiece);
        const size_t got = source_(buffer_.data() + have, kPiece);
        buffer_.resize(have + got);
        text_ = buffer_;
        if (got == 0) {
            source_ = nullptr;
            return false;
        }
        last_ = buffer_.back();
        return true;
    }

    TextSource source_;
    std::string buffer_;
    std::string_view text_;
    size_t pos_ = 0;
    char last_ = '\0';
    bool sourceFailed_ = false;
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

namespace {

// Applies the records of the text; true when every record was whole and the text ends the way
// the writer ends it. A text the writer made and a disk then cut (mid-record, or at a line break
// before the stats record that ends every file with pilots), an unknown word or a record that
// does not hold what it must reads as not whole: what was read stands, but the file holds more
// than what was read from it.
bool parseRecords(Scanner& in, Roster& roster) {
    bool whole = true;
    bool pilots = false;       // the form with pilot records, which the writer ends in stats
    bool endsInStats = false;  // the last record read is a whole stats record
    while (const std::optional<std::string> word = in.word(kWordLength)) {
        endsInStats = false;
        if (*word == "pilot") {
            pilots = true;
            std::array<int32_t, 5> v{};
            if (in.integers(v) != v.size()) {
                whole = false;
                continue;
            }
            const std::optional<std::string> name = in.word(kFileNameLength);
            if (!name || !validSlot(v[0])) {
                whole = false;
                continue;
            }
            PilotSlot& slot = roster.slots[static_cast<size_t>(v[0])];
            setPosition(slot, v[1], v[2]);
            slot.finished = v[3] != 0;
            slot.highestCampaign = std::clamp(v[4], 0, 999);
            std::string spaced(*name);
            std::replace(spaced.begin(), spaced.end(), '_', ' ');
            slot.name = cleanPilotName(spaced);
        } else if (*word == "pcareer" || *word == "career") {
            int32_t k = 0;
            if (*word == "pcareer") {
                pilots = true;
                const std::optional<int32_t> slot = in.integer();
                if (!slot || !validSlot(*slot))
                    return false;
                k = *slot;
            }
            std::array<int32_t, kCareerValueCount> career{};
            if (in.integers(career) != career.size())
                return false;
            roster.slots[static_cast<size_t>(k)].career = career;
        } else if (*word == "slot") {
            std::array<int32_t, 3> v{};
            if (in.integers(v) != v.size() || !validSlot(v[0])) {
                whole = false;
                continue;
            }
            PilotSlot& slot = roster.slots[static_cast<size_t>(v[0])];
            setPosition(slot, v[1], v[2]);
            slot.name = "PILOT " + std::to_string(v[0] + 1);
        } else if (*word == "medals") {
            if (!in.integer())
                whole = false;
        } else if (*word == "cur") {
            if (const std::optional<int32_t> cur = in.integer())
                roster.currentPilot = (*cur >= -1 && *cur < kPilotSlotCount) ? *cur : -1;
            else
                whole = false;
        } else if (*word == "opt") {
            std::array<int32_t, 8> v{};
            const size_t n = in.integers(v);
            Options& o = roster.options;
            if (n == 0)
                whole = false;
            if (n > 0)
                o.soundVolume = percent(v[0]);
            if (n > 1)
                o.musicVolume = percent(v[1]);
            if (n > 2)
                o.viewDistance = percent(v[2]);
            if (n > 4) {
                o.controller = v[4];
                o.highDetail = v[3] != 0;
                o.fullscreen = n > 5 ? v[5] != 0 : false;
                o.gEffects = n > 6 ? v[6] != 0 : true;
                o.hdModels = n > 7 ? v[7] != 0 : false;
            }
        } else if (*word == "stats") {
            std::array<int32_t, 5> v{};
            if (in.integers(v) != v.size())
                return false;
            const std::optional<double> hours = in.real();
            if (!hours)
                return false;
            AllTimeStats& s = roster.stats;
            s.kills = v[0];
            s.crashes = v[1];
            s.missionsFlown = v[2];
            s.missionsWon = v[3];
            s.missilesFired = v[4];
            s.hoursFlown = std::isfinite(*hours) ? std::clamp(*hours, 0.0, kMaxHoursFlown)
                                                 : (*hours > 0 ? kMaxHoursFlown : 0.0);
            endsInStats = true;
        } else {
            whole = false;  // not a word of any save file
        }
    }
    const char last = in.lastCharacter();
    if (last != '\0' && !isSpace(last))
        whole = false;  // cut inside its last record
    if (pilots && !endsInStats)
        whole = false;  // cut after a whole line, before its end
    return whole;
}

// UTF-8 paths, as the program carries them, on every system.
std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

bool parseRoster(std::string_view text, Roster& roster) {
    Scanner in(text);
    return parseRecords(in, roster);
}

SaveRead readRoster(Roster& roster, const std::string& path) {
    if (path.empty())
        return SaveRead::Missing;
    const std::filesystem::path file = toPath(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return SaveRead::Missing;
    // Only a regular file is read: a pipe or a device named like the save would never end.
    if (error || !std::filesystem::is_regular_file(status))
        return SaveRead::Refused;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error)
        return SaveRead::Refused;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return SaveRead::Refused;
    // Streamed a piece at a time: the file may be of any size, and what stands at its front is
    // read whatever follows.
    uintmax_t got = 0;
    bool failed = false;
    Scanner in([&](char* buffer, size_t want) -> size_t {
        if (failed)
            return 0;
        stream.read(buffer, static_cast<std::streamsize>(want));
        const std::streamsize n = stream.gcount();
        got += static_cast<uintmax_t>(n);
        if (stream.bad())
            failed = true;
        return static_cast<size_t>(n);
    });
    const bool whole = parseRecords(in, roster);
    if (failed)
        return SaveRead::Refused;
    // A file that grew or shrank while it was read is not the file that was read.
    if (whole && got != size)
        return SaveRead::Refused;
    return whole ? SaveRead::Whole : SaveRead::Damaged;
}

bool loadRoster(Roster& roster, const std::string& path) {
    const SaveRead read = readRoster(roster, path);
    return read == SaveRead::Whole || read == SaveRead::Damaged;
}

std::string keptSaveName(const std::string& path, const std::string& stamp, int number) {
    std::string name = path + ".damaged-" + stamp;
    if (number > 1)
        name += "-" + std::to_string(number);
    return name;
}

// The text is built in full before the writer sees it, and the writer's own answer is passed back.
// With no writer or no path nothing is attempted.
bool saveRoster(const Roster& roster, const std::string& path, const SaveWriter& write) {
    if (!write || path.empty())
        return false;
    return write(path, formatRoster(roster));
}

SaveRead loadRoster(FrontEnd& fe) {
    fe.saveToKeep.clear();
    std::string path = fe.savePath;
    SaveRead read = readRoster(fe.roster, path);
    if (read == SaveRead::Missing && !fe.olderSavePath.empty()) {
        path = fe.olderSavePath;
        read = readRoster(fe.roster, path);
    }
    if (read == SaveRead::Damaged || read == SaveRead::Refused)
        fe.saveToKeep = path;
    return read;
}

namespace {

void warn(const FrontEnd& fe, const std::string& text) {
    if (fe.saveServices.warn)
        fe.saveServices.warn(text);
}

// The file that was not read as written goes aside under a name of its own, never over an
// earlier one; false when it is still in the way.
bool keepUnreadSave(FrontEnd& fe) {
    const SaveFileServices& services = fe.saveServices;
    const std::string& path = fe.saveToKeep;
    if (services.exists && !services.exists(path)) {
        fe.saveToKeep.clear();  // gone meanwhile: nothing left to keep
        return true;
    }
    if (services.moveAside) {
        const std::string stamp = services.timeStamp ? services.timeStamp() : "00000000-000000";
        for (int n = 1; n <= 999; ++n) {
            const std::string kept = keptSaveName(path, stamp, n);
            if (services.moveAside(path, kept)) {
                warn(fe, "the save file " + path +
                             " could not be read whole; it is kept unchanged as " + kept);
                fe.saveToKeep.clear();
                return true;
            }
            if (services.exists && !services.exists(kept))
                break;  // not in the way of an earlier one: the move itself fails
        }
    }
    warn(fe, "the save file " + path +
                 " could not be read whole nor be kept aside; nothing is written over it");
    return false;
}

void noteSave(FrontEnd& fe, bool written) {
    if (!written && !fe.saveFailed)
        warn(fe, "the pilots could not be saved: " + fe.savePath + " cannot be written");
    fe.saveFailed = !written;
}

}  // namespace

bool saveRoster(FrontEnd& fe) {
    if (!fe.active || !fe.writeFile || fe.savePath.empty())
        return false;
    if (!fe.saveToKeep.empty() && fe.saveToKeep == fe.savePath && !keepUnreadSave(fe)) {
        fe.saveFailed = true;
        return false;
    }
    const bool written = saveRoster(fe.roster, fe.savePath, fe.writeFile);
    noteSave(fe, written);
    return written;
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
