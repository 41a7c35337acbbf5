/*
 * Turns the steps and inputs of a flight into a compact byte stream and back. RecordingWriter puts
 * out the header and then one tagged record for each input, state hash or changed control sample;
 * steps with an unchanged sample are counted in run_ and leave as one Repeat. RecordingReader
 * checks the header when constructed, and next() gathers records until a Sample or Repeat
 * completes a step. Both sides keep the last sample in last_, so the two must start alike and
 * change at the same records. The generator functions carry the random engine's state across, so
 * that a replay draws the same numbers.
 */
#include "records/recording.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>

#include "sim/world.h"

namespace vtr {

namespace {

constexpr std::array<uint8_t, 8> kMagic = {'V', 'T', 'R', 'R', 'E', 'C', 0x1A, '\n'};

// These values are stored in the files, so a tag keeps its number and a new kind of record takes a
// free one. Sample and Repeat complete a step; the records before them belong to that step.
enum Tag : uint8_t {
    End = 0x00,
    Restart = 0x01,
    Key = 0x02,
    Sample = 0x03,
    Repeat = 0x04,
    // Version 2 on.
    Command = 0x05,
    Throttle = 0x06,
    ThrottleStep = 0x07,
    EndNotice = 0x08,
    StateHash = 0x09,
};

namespace headerbit {
constexpr uint8_t AiVm = 0x01, OptionalUnits = 0x02, InvertedElevator = 0x04, MissionOptions = 0x08,
                  Generator = 0x10;
// The reader rejects a header with a bit outside this mask, so a new flag has to be added here as
// well.
constexpr uint8_t KnownV2 = 0x1F;
}  // namespace headerbit

// MT19937's twist and tempering.
constexpr size_t kMtWords = 624;
constexpr size_t kMtShift = 397;
constexpr uint32_t kMtMatrix = 0x9908B0DFu;
constexpr uint32_t kMtUpper = 0x80000000u;
constexpr uint32_t kMtLower = 0x7FFFFFFFu;

// The state word an output was tempered from. Each tempering step y ^= (y >> k) or
// y ^= (y << k) & mask is undone by applying it again until every bit has settled.
uint32_t untemper(uint32_t y) {
    // Each pass settles k more bits from the top. With k = 11 the top 11 bits of v are right from
    // the start, the first pass makes it 22 and the second all 32; a further pass changes nothing.
    const auto undoRight = [](uint32_t v, int k) {
        uint32_t x = v;
        for (int i = 0; i < 32; i += k)
            x = v ^ (x >> k);
        return x;
    };
    const auto undoLeft = [](uint32_t v, int k, uint32_t mask) {
        uint32_t x = v;
        for (int i = 0; i < 32; i += k)
            x = v ^ ((x << k) & mask);
        return x;
    };
    // The engine tempers with the shifts 11, 7, 15 and 18 in this order, so they are undone from
    // the last to the first.
    y = undoRight(y, 18);
    y = undoLeft(y, 15, 0xEFC60000u);
    y = undoLeft(y, 7, 0x9D2C5680u);
    return undoRight(y, 11);
}

// Command numbers past any the shell has; the throttle's settings are 0..110.
constexpr int64_t kMaxCommand = 255;
constexpr int64_t kMaxThrottle = 110;

// More inputs in one step than anyone can give: the record is corrupt.
constexpr size_t kMaxInputsPerStep = 1024;

namespace keybit {
constexpr uint8_t Extended = 0x01, Shift = 0x02, Ctrl = 0x04, Alt = 0x08, System = 0x10;
constexpr uint8_t All = 0x1F;
}  // namespace keybit

uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}

// The low bit is the sign: 5 gives 2 ^ -1, which is -3, and 6 gives 3 ^ 0.
int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// Seven bits a byte, lowest first, with the top bit set on every byte but the last. 300 becomes
// 0xAC 0x02: its low seven bits are 0x2C, and 300 >> 7 is 2.
void putVarint(std::vector<uint8_t>& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// Shifting instead of copying memory gives the same bytes whatever the byte order of the machine.
void putLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, std::string_view text) {
    // Longer text is cut without notice. The length takes a single byte, so kRecordingMaxText must
    // not exceed 255.
    text = text.substr(0, kRecordingMaxText);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// The quick-mission options in their stored order.
template <typename Options, typename Visit>
void eachOption(Options& o, Visit visit) {
    // Writer and reader both walk the options through this function, which keeps them in step with
    // each other. Moving, adding or dropping a visit still changes the format, and headers already
    // stored would be read into the wrong fields.
    for (auto& g : o.foreign) {
        visit(g.type);
        visit(g.skill);
        visit(g.count);
    }
    for (auto& g : o.friendly) {
        visit(g.type);
        visit(g.skill);
        visit(g.count);
    }
    visit(o.groundObjective);
    visit(o.missileSiteSkill);
    visit(o.missileSiteCount);
    visit(o.aaGunSkill);
    visit(o.aaGunCount);
    visit(o.unused);
    visit(o.timeOfDay);
    for (auto& a : o.startingAmmo)
        visit(a);
}

// Compares the five fields a Sample record stores. A field left out here would let its changes
// vanish into a run.
bool sameSample(const sim::ControlSample& a, const sim::ControlSample& b) {
    return a.stickX == b.stickX && a.stickY == b.stickY && a.rudder == b.rudder &&
           a.fire == b.fire && a.airbrake == b.airbrake;
}

// A bounds-checked cursor: every read says whether the bytes were there.
struct Cursor {
    std::span<const uint8_t> bytes;
    size_t pos = 0;

    bool u8(uint8_t& v) {
        if (pos >= bytes.size())
            return false;
        v = bytes[pos++];
        return true;
    }
    bool le(uint64_t& v, int count) {
        // The subtraction cannot wrap, since pos never passes the size. A read that fails here
        // leaves pos where it was.
        if (bytes.size() - pos < static_cast<size_t>(count))
            return false;
        v = 0;
        for (int i = 0; i < count; ++i)
            v |= static_cast<uint64_t>(bytes[pos + static_cast<size_t>(i)]) << (8 * i);
        pos += static_cast<size_t>(count);
        return true;
    }
    // 0: cut short, 1: read, -1: longer than ten bytes or past 64 bits.
    int varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            uint8_t b = 0;
            if (!u8(b))
                return 0;
            // The tenth byte has room for bit 63 alone, so only the lowest of its seven value bits
            // may be set. If it also asks for another byte, the loop ends and the result is -1.
            if (shift == 63 && (b & 0x7E) != 0)
                return -1;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0)
                return 1;
        }
        return -1;
    }
    bool text(std::string& out) {
        uint8_t n = 0;
        if (!u8(n) || bytes.size() - pos < n)
            return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + pos), n);
        pos += n;
        return true;
    }
};

}  // namespace

GeneratorState generatorState(const std::mt19937& generator) {
    // z[0..623] are the state words sought, z[624..1247] the next 624 words the engine makes
    // (its next outputs untempered). Each new word z[j] = z[j - 227] ^ twist(upper bit of
    // z[j - 624], lower bits of z[j - 623]), and the twist can be undone: going down from the
    // last word, every z[j - 227] needed is known by then.
    std::array<uint32_t, 2 * kMtWords> z{};
    // The draws are made on a copy, so the caller's engine does not advance.
    std::mt19937 ahead = generator;
    for (size_t i = 0; i < kMtWords; ++i)
        z[kMtWords + i] = untemper(static_cast<uint32_t>(ahead()));
    for (size_t j = 2 * kMtWords - 1; j >= kMtWords; --j) {
        // Forwards, t is y >> 1, xored with the matrix when y is odd. For y = 5 that is 2 ^
        // kMtMatrix, with the top bit set; taking the matrix off leaves 2, and (2 << 1) | 1 is 5
        // again.
        const uint32_t t = z[j] ^ z[j - (kMtWords - kMtShift)];
        // The twist's shift leaves the top bit clear, so a set one says the matrix was added.
        const uint32_t y = (t & kMtUpper) ? (((t ^ kMtMatrix) << 1) | 1u) : (t << 1);
        // Each y holds the top bit of one word and the lower 31 bits of the next, so a state word
        // is put together in two turns of the loop. z[623] is whole after the first two turns,
        // long before j = 850 needs it. The lower bits of z[0] stay zero: no later draw depends on
        // them, and engines with the same future therefore give equal states.
        z[j - kMtWords] |= y & kMtUpper;
        // On the first turn the next word would be z[624], which is already known from the
        // outputs.
        if (j - kMtWords + 1 < kMtWords)
            z[j - kMtWords + 1] |= y & kMtLower;
    }
    GeneratorState state{};
    std::copy_n(z.begin(), kMtWords, state.begin());
    return state;
}

std::mt19937 generatorFromState(const GeneratorState& state) {
    // The engine's text form: its state words, oldest first; libstdc++ adds the position in its
    // block of words, all of them used here, so that the next draw twists from these.
    std::ostringstream text;
    // The classic locale keeps digit grouping out of the numbers, whatever global locale the
    // program has set.
    text.imbue(std::locale::classic());
    for (uint32_t w : state)
        text << w << ' ';
#if defined(__GLIBCXX__)
    text << kMtWords;
#endif
    std::istringstream in(text.str());
    in.imbue(std::locale::classic());
    std::mt19937 generator;
    in >> generator;
    return generator;
}

std::optional<GeneratorState> recordedGenerator(const std::mt19937& atStart) {
    const GeneratorState state = generatorState(atStart);
    // An engine still at the start of the default seed needs no stored state, which saves 624
    // words or 2496 bytes in the header; replayGenerator makes it again from the seed. Both sides
    // go through generatorState, so the zeroed bits of the first word cannot make equal engines
    // differ.
    if (state == generatorState(std::mt19937(sim::World::kRandomSeed)))
        return std::nullopt;
    return state;
}

std::mt19937 replayGenerator(const RecordingHeader& header) {
    return header.generator ? generatorFromState(*header.generator)
                            : std::mt19937(sim::World::kRandomSeed);
}

uint64_t fnv1a64(std::span<const uint8_t> bytes) {
    // An empty input returns this starting value. FNV-1a xors the byte in before it multiplies;
    // the other order would give different hashes.
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}

RecordingWriter::RecordingWriter(const RecordingHeader& header) {
    // The header fields carry no tags, so their order and widths must match what RecordingReader's
    // constructor reads, and a change to them needs a new format version.
    bytes_.assign(kMagic.begin(), kMagic.end());
    putLe(bytes_, kRecordingFormatVersion, 2);
    putText(bytes_, header.programVersion);
    putText(bytes_, header.missionId);
    putLe(bytes_, header.archiveHash, 8);
    putLe(bytes_, header.imageHash, 8);
    putLe(bytes_, static_cast<uint32_t>(header.timeOfDayOverride), 4);
    uint8_t flags = 0;
    flags |= header.aiVm ? headerbit::AiVm : 0;
    flags |= header.optionalUnits ? headerbit::OptionalUnits : 0;
    flags |= header.invertedElevator ? headerbit::InvertedElevator : 0;
    flags |= header.missionOptions ? headerbit::MissionOptions : 0;
    flags |= header.generator ? headerbit::Generator : 0;
    // The flags go out before the optional parts, because the reader learns from them which parts
    // follow.
    bytes_.push_back(flags);
    putLe(bytes_, std::bit_cast<uint32_t>(header.hudBrightness), 4);
    if (header.missionOptions) {
        // A copy, because eachOption hands out int32_t references that can be written through and
        // the header is const.
        sim::MissionOptions o = *header.missionOptions;
        eachOption(o, [this](int32_t& v) { putVarint(bytes_, zigzag(v)); });
    }
    if (header.generator) {
        for (uint32_t w : *header.generator)
            putLe(bytes_, w, 4);
    }
}

// Every other record calls this first; otherwise the counted steps would be replayed after an
// input that came later than they did. An empty run writes nothing, as the reader takes a Repeat
// of zero for corruption.
void RecordingWriter::flushRun() {
    if (run_ == 0)
        return;
    bytes_.push_back(Repeat);
    putVarint(bytes_, run_);
    run_ = 0;
}

void RecordingWriter::restart() {
    flushRun();
    bytes_.push_back(Restart);
}

void RecordingWriter::key(const RecordedKey& key) {
    flushRun();
    bytes_.push_back(Key);
    putVarint(bytes_, key.scanCode);
    uint8_t flags = 0;
    flags |= key.extended ? keybit::Extended : 0;
    flags |= key.shift ? keybit::Shift : 0;
    flags |= key.ctrl ? keybit::Ctrl : 0;
    flags |= key.alt ? keybit::Alt : 0;
    flags |= key.system ? keybit::System : 0;
    bytes_.push_back(flags);
    putVarint(bytes_, zigzag(key.virtualKey));
}

// The number is written unsigned and unchecked. It has to lie in 0..kMaxCommand, or the reader
// stops at this record as corrupt.
void RecordingWriter::command(int32_t command) {
    flushRun();
    bytes_.push_back(Command);
    putVarint(bytes_, static_cast<uint32_t>(command));
}

// The setting has to lie in 0..kMaxThrottle for the reader to accept it.
void RecordingWriter::throttle(int32_t setting) {
    flushRun();
    bytes_.push_back(Throttle);
    putVarint(bytes_, zigzag(setting));
}

// The reader accepts only 1 and -1 here.
void RecordingWriter::throttleStep(int32_t direction) {
    flushRun();
    bytes_.push_back(ThrottleStep);
    putVarint(bytes_, zigzag(direction));
}

void RecordingWriter::endNotice() {
    flushRun();
    bytes_.push_back(EndNotice);
}

// Belongs right after the step it describes and before the inputs of the next one. The reader
// hands it over with the following step and fails on a hash that comes after an input or a second
// hash.
void RecordingWriter::stateHash(uint64_t hash) {
    flushRun();
    bytes_.push_back(StateHash);
    putLe(bytes_, hash, 8);
}

void RecordingWriter::step(const sim::ControlSample& sample) {
    // Counts repeated and changed samples alike; finish() stores the total, and the reader
    // compares it with the steps it has given out.
    ++steps_;
    // The keys and restart of this step are already out (they flushed the run), so an unchanged
    // sample joins a run whose first step they precede.
    if (sameSample(sample, last_)) {
        ++run_;
        return;
    }
    // The open run repeats the old sample, so it must go out before the new one. With A unlike the
    // starting sample, the steps A A A B B become Sample A, Repeat 2, Sample B, Repeat 1.
    flushRun();
    bytes_.push_back(Sample);
    putVarint(bytes_, zigzag(sample.stickX));
    putVarint(bytes_, zigzag(sample.stickY));
    putVarint(bytes_, zigzag(sample.rudder));
    bytes_.push_back(sample.fire);
    bytes_.push_back(sample.airbrake);
    last_ = sample;
}

// The recording so far, without an End record. Flushing here may split one run into two Repeat
// records, which read back as the same steps. The reference is to the live buffer, so its contents
// are to be used before the next record is added.
const std::vector<uint8_t>& RecordingWriter::partial() {
    flushRun();
    return bytes_;
}

std::vector<uint8_t> RecordingWriter::finish() const {
    // Works on a copy and leaves run_ alone, so the call does not disturb the writer's own stream.
    std::vector<uint8_t> out = bytes_;
    if (run_ != 0) {
        out.push_back(Repeat);
        putVarint(out, run_);
    }
    out.push_back(End);
    putVarint(out, steps_);
    return out;
}

RecordingReader::RecordingReader(std::span<const uint8_t> bytes) : bytes_(bytes) {
    // ok_ becomes true only on the last line. Each earlier return leaves a text in error_, and
    // next() then gives no steps.
    Cursor c{bytes};
    if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        error_ = "not a flight recording";
        return;
    }
    c.pos = kMagic.size();
    uint64_t version = 0;
    if (!c.le(version, 2)) {
        error_ = "flight recording cut short in its header";
        return;
    }
    header_.formatVersion = static_cast<uint16_t>(version);
    if (version < kRecordingOldestVersion || version > kRecordingFormatVersion) {
        error_ = "flight recording of format version " + std::to_string(version) +
                 " (this program reads versions " + std::to_string(kRecordingOldestVersion) +
                 " to " + std::to_string(kRecordingFormatVersion) + ")";
        return;
    }
    uint64_t archive = 0, image = 0, timeOfDay = 0;
    uint8_t flags = 0;
    if (!c.text(header_.programVersion) || !c.text(header_.missionId) || !c.le(archive, 8) ||
        !c.le(image, 8) || !c.le(timeOfDay, 4) || !c.u8(flags)) {
        error_ = "flight recording cut short in its header";
        return;
    }
    // A version 1 header may set the AiVm bit alone, so the options and generator parts further
    // down need no version test of their own.
    const uint8_t known = version >= 2 ? headerbit::KnownV2 : headerbit::AiVm;
    if ((flags & ~known) != 0) {
        error_ = "flight recording with a corrupt header";
        return;
    }
    header_.archiveHash = archive;
    header_.imageHash = image;
    // Goes through uint32_t so that a negative override stored in four bytes comes back negative.
    header_.timeOfDayOverride = static_cast<int32_t>(static_cast<uint32_t>(timeOfDay));
    header_.aiVm = (flags & headerbit::AiVm) != 0;
    header_.optionalUnits = (flags & headerbit::OptionalUnits) != 0;
    header_.invertedElevator = (flags & headerbit::InvertedElevator) != 0;
    if (version >= 2) {
        uint64_t brightness = 0;
        if (!c.le(brightness, 4)) {
            error_ = "flight recording cut short in its header";
            return;
        }
        // The range test that follows is negated as a whole so that NaN, for which both
        // comparisons are false, is rejected too.
        header_.hudBrightness = std::bit_cast<float>(static_cast<uint32_t>(brightness));
        // The brightness keys keep it within 0.2..1.
        if (!(header_.hudBrightness >= 0.0f && header_.hudBrightness <= 1.0f)) {
            error_ = "flight recording with a corrupt header";
            return;
        }
    }
    if ((flags & headerbit::MissionOptions) != 0) {
        sim::MissionOptions o;
        int status = 1;
        // The visitor cannot leave eachOption early, so status keeps the first failure and the
        // later visits return at once. A value outside int32_t counts as corrupt, and o is then
        // discarded.
        eachOption(o, [&](int32_t& v) {
            uint64_t raw = 0;
            if (status != 1)
                return;
            status = c.varint(raw);
            const int64_t value = unzigzag(raw);
            if (status == 1 && (value < INT32_MIN || value > INT32_MAX))
                status = -1;
            v = static_cast<int32_t>(value);
        });
        if (status != 1) {
            error_ = status == 0 ? "flight recording cut short in its header"
                                 : "flight recording with a corrupt header";
            return;
        }
        header_.missionOptions = o;
    }
    if ((flags & headerbit::Generator) != 0) {
        GeneratorState state{};
        for (uint32_t& w : state) {
            uint64_t v = 0;
            if (!c.le(v, 4)) {
                error_ = "flight recording cut short in its header";
                return;
            }
            w = static_cast<uint32_t>(v);
        }
        header_.generator = state;
    }
    // next() takes over at the first byte after the header.
    pos_ = c.pos;
    ok_ = true;
}

// pos_ moves when a step is completed, so for a broken record the message names the byte where the
// records of that step begin, not the bad field. After this next() returns false.
void RecordingReader::fail(std::string message) {
    error_ = std::move(message) + " at byte " + std::to_string(pos_);
    ended_ = true;
}

bool RecordingReader::next(RecordedStep& step) {
    step = RecordedStep{};
    if (!ok_ || ended_)
        return false;
    // The rest of a run needs no bytes. These steps carry no inputs and no hash, because the
    // writer closes the run before it writes either.
    if (runLeft_ > 0) {
        --runLeft_;
        ++stepsRead_;
        step.sample = last_;
        return true;
    }
    Cursor c{bytes_, pos_};
    // A cut is not an error: what partial() gives has no End record, so error_ stays empty and
    // truncated_ tells the two apart. Steps given earlier stand, while inputs already gathered in
    // step belong to an unfinished one and are to be ignored.
    const auto cutShort = [&] {
        truncated_ = true;
        ended_ = true;
        return false;
    };
    for (;;) {
        // pos_ stays at the start of the record being read, so that a cut drops the whole step.
        uint8_t tag = 0;
        if (!c.u8(tag))
            return cutShort();
        switch (tag) {
            case End: {
                uint64_t total = 0;
                const int r = c.varint(total);
                if (r == 0)
                    return cutShort();
                // Runs are used up before another tag is read, so stepsRead_ already counts every
                // step ahead of the End record.
                if (r < 0 || total != stepsRead_) {
                    fail("flight recording with a corrupt end record");
                    return false;
                }
                if (c.pos != bytes_.size()) {
                    pos_ = c.pos;
                    fail("flight recording with bytes after its end");
                    return false;
                }
                pos_ = c.pos;
                complete_ = true;
                ended_ = true;
                // Inputs or a hash after the last step have no step to run with. They are given
                // out once with ranStep false, and the next call stops on ended_.
                step.ranStep = false;
                return !step.inputs.empty() || step.stateHash.has_value();
            }
            case Restart:
                if (step.inputs.size() >= kMaxInputsPerStep) {
                    fail("flight recording with too many inputs in one step");
                    return false;
                }
                step.restart = true;
                // The inputs list keeps the order across all kinds of input, which the restart
                // flag and the keys list cannot show.
                step.inputs.push_back({RecordedInput::Kind::Restart, {}, 0});
                break;
            case Key: {
                uint64_t scanCode = 0, virtualKey = 0;
                uint8_t flags = 0;
                const int r1 = c.varint(scanCode);
                if (r1 == 0)
                    return cutShort();
                if (r1 > 0 && !c.u8(flags))
                    return cutShort();
                // After a bad scan code nothing more is read; the -1 leads to the corrupt branch
                // below instead of being taken for a cut.
                const int r2 = r1 > 0 ? c.varint(virtualKey) : -1;
                if (r2 == 0)
                    return cutShort();
                const int64_t vk = unzigzag(virtualKey);
                if (r1 < 0 || r2 < 0 || scanCode > 0xFFFFFFFFull || (flags & ~keybit::All) != 0 ||
                    vk < INT32_MIN || vk > INT32_MAX || step.inputs.size() >= kMaxInputsPerStep) {
                    fail("flight recording with a corrupt key record");
                    return false;
                }
                RecordedKey key;
                key.scanCode = static_cast<uint32_t>(scanCode);
                key.extended = (flags & keybit::Extended) != 0;
                key.shift = (flags & keybit::Shift) != 0;
                key.ctrl = (flags & keybit::Ctrl) != 0;
                key.alt = (flags & keybit::Alt) != 0;
                key.system = (flags & keybit::System) != 0;
                key.virtualKey = static_cast<int32_t>(vk);
                step.keys.push_back(key);
                step.inputs.push_back({RecordedInput::Kind::Key, key, 0});
                break;
            }
            case Command:
            case Throttle:
            case ThrottleStep:
            case EndNotice:
            case StateHash: {
                if (header_.formatVersion < 2) {
                    fail("flight recording with an unknown record");
                    return false;
                }
                if (tag == StateHash) {
                    uint64_t hash = 0;
                    if (!c.le(hash, 8))
                        return cutShort();
                    // A hash may only open the records of a step, since it describes the World
                    // left by the step before.
                    if (step.stateHash || !step.inputs.empty()) {
                        fail("flight recording with a misplaced state check");
                        return false;
                    }
                    step.stateHash = hash;
                    break;
                }
                if (step.inputs.size() >= kMaxInputsPerStep) {
                    fail("flight recording with too many inputs in one step");
                    return false;
                }
                if (tag == EndNotice) {
                    step.inputs.push_back({RecordedInput::Kind::EndNotice, {}, 0});
                    break;
                }
                uint64_t raw = 0;
                const int r = c.varint(raw);
                if (r == 0)
                    return cutShort();
                const int64_t v = tag == Command ? static_cast<int64_t>(raw) : unzigzag(raw);
                // A command is tested as the unsigned raw value, so a number of 2^63 or more
                // cannot turn negative and slip under the limit.
                const bool valid = r > 0 && (tag == Command    ? raw <= kMaxCommand
                                             : tag == Throttle ? v >= 0 && v <= kMaxThrottle
                                                               : v == 1 || v == -1);
                if (!valid) {
                    fail("flight recording with a corrupt controller record");
                    return false;
                }
                const RecordedInput::Kind kind = tag == Command ? RecordedInput::Kind::Command
                                                 : tag == Throttle
                                                     ? RecordedInput::Kind::Throttle
                                                     : RecordedInput::Kind::ThrottleStep;
                step.inputs.push_back({kind, {}, static_cast<int32_t>(v)});
                break;
            }
            case Sample: {
                std::array<uint64_t, 3> axes{};
                for (uint64_t& a : axes) {
                    const int r = c.varint(a);
                    if (r == 0)
                        return cutShort();
                    const int64_t v = unzigzag(a);
                    if (r < 0 || v < INT32_MIN || v > INT32_MAX) {
                        fail("flight recording with a corrupt control sample");
                        return false;
                    }
                }
                uint8_t fire = 0, airbrake = 0;
                if (!c.u8(fire) || !c.u8(airbrake))
                    return cutShort();
                // last_ and pos_ change only after the whole record has been read and checked, so
                // a cut or corrupt sample leaves both at the last good step.
                last_.stickX = static_cast<int32_t>(unzigzag(axes[0]));
                last_.stickY = static_cast<int32_t>(unzigzag(axes[1]));
                last_.rudder = static_cast<int32_t>(unzigzag(axes[2]));
                last_.fire = fire;
                last_.airbrake = airbrake;
                pos_ = c.pos;
                ++stepsRead_;
                step.sample = last_;
                return true;
            }
            case Repeat: {
                uint64_t n = 0;
                const int r = c.varint(n);
                if (r == 0)
                    return cutShort();
                if (r < 0 || n == 0) {
                    fail("flight recording with a corrupt step run");
                    return false;
                }
                pos_ = c.pos;
                // This call gives the first step of the run itself: with n = 200, 199 are left for
                // the branch at the top of next().
                runLeft_ = n - 1;
                ++stepsRead_;
                step.sample = last_;
                return true;
            }
            default:
                fail("flight recording with an unknown record");
                return false;
        }
    }
}

}  // namespace vtr
