/*
 * Collects a mission or a mission list in public fields and turns it into file bytes on request.
 * build() appends the sections in a fixed order after a 644-byte header: names, objects, taxi
 * networks, routes, goals and texts. The offset methods work out the same layout by arithmetic
 * without building, so a changed record size or section order must be changed in both places. Both
 * read the current fields, so offsets are valid only for a build() with no changes in between.
 */
#include "datakit/mission_writer.h"

#include <algorithm>
#include <cstring>

namespace datakit {
namespace {

void put8(std::vector<uint8_t>& b, uint8_t v) {
    b.push_back(v);
}
// Low byte first, whatever the byte order of the machine.
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The conversion to unsigned keeps the two's complement bits, so -16 is written as F0 FF FF FF.
void putI32(std::vector<uint8_t>& b, int32_t v) {
    put32(b, static_cast<uint32_t>(v));
}
// The text in a zero-padded field of size bytes (cut so that one zero always remains).
void putField(std::vector<uint8_t>& b, const std::string& text, size_t size) {
    // size must be at least 1, or size - 1 would wrap. With size 16, a 20-character text keeps 15
    // characters and one zero.
    const size_t n = std::min(text.size(), size - 1);
    b.insert(b.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    b.insert(b.end(), size - n, 0);
}
// Copies over bytes that exist already and adds no terminator; the zero after the text comes from
// the zero-filled header in build().
void writeAt(std::vector<uint8_t>& b, size_t offset, const std::string& text, size_t max) {
    const size_t n = std::min(text.size(), max - 1);
    std::memcpy(b.data() + offset, text.data(), n);
}

size_t totalNodes(const std::vector<std::vector<TaxiNodeRecord>>& nets) {
    size_t n = 0;
    for (const auto& net : nets)
        n += net.size();
    return n;
}
size_t totalPoints(const std::vector<std::vector<RoutePointRecord>>& routes) {
    size_t n = 0;
    for (const auto& r : routes)
        n += r.size();
    return n;
}

}  // namespace

// An exact match returns the existing index, so objects of the same model share one name entry.
uint16_t MissionWriter::model(const std::string& name) {
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == name)
            return static_cast<uint16_t>(i);
    models.push_back(name);
    return static_cast<uint16_t>(models.size() - 1);
}

ObjectRecord& MissionWriter::add(const std::string& modelName, int32_t x, int32_t y, int32_t z,
                                 uint8_t category, uint8_t side) {
    ObjectRecord o;
    o.model = model(modelName);
    o.x = x;
    o.y = y;
    o.z = z;
    o.category = category;
    o.side = side;
    // Ids count from 1 in order of adding. They are one byte, so the 256th object gets 0.
    o.id = static_cast<uint8_t>(objects.size() + 1);
    objects.push_back(o);
    // The reference points into the vector, so finish changing the object before the next add(),
    // which may move the storage.
    return objects.back();
}

// The 4 here and in the next methods is the section's 32-bit count. With two models the objects
// start at 644 + 4 + 32 = 680, and with three objects the taxi section at 680 + 4 + 120 = 804.
size_t MissionWriter::objectsOffset() const {
    return kNamesOffset + 4 + 16 * models.size();
}
size_t MissionWriter::taxiOffset() const {
    return objectsOffset() + 4 + kObjectSize * objects.size();
}
size_t MissionWriter::routesOffset() const {
    return taxiOffset() + 4 + 8 * taxiNetworks.size() + 12 * totalNodes(taxiNetworks);
}
size_t MissionWriter::goalsOffset() const {
    return routesOffset() + 4 + 8 * routes.size() + 16 * totalPoints(routes);
}
size_t MissionWriter::textsOffset() const {
    return goalsOffset() + 4 + 12 * goals.size();
}

std::vector<uint8_t> MissionWriter::build() const {
    std::vector<uint8_t> b(kNamesOffset, 0);
    b[0] = regionTime;
    for (size_t i = 0; i < 3; ++i)
        b[1 + i] = ammo[i];
    // The limit leaves byte 124 zero, just before the fuel class; the briefing's limit likewise
    // leaves byte 643 zero.
    writeAt(b, 4, title, 121);
    b[125] = fuelClass;
    writeAt(b, 132, briefing, 512);

    put32(b, static_cast<uint32_t>(models.size()));
    for (const auto& m : models)
        putField(b, m, 16);

    put32(b, static_cast<uint32_t>(objects.size()));
    // The writes below must add up to kObjectSize, 40 bytes, and their order is the record's
    // layout, as taxiOffset() counts on that size.
    for (const auto& o : objects) {
        putI32(b, o.x);
        putI32(b, o.y);
        putI32(b, o.z);
        for (uint8_t v : {o.unused12, o.side, o.mobile, o.heading})
            put8(b, v);
        put16(b, o.model);
        for (uint8_t v : {o.category, o.subtype, o.group, o.wingSlot, o.taxiNetwork, o.route,
                          o.skill, o.holdFire, o.unused26, o.startAirborne, o.extra1, o.targetMask,
                          o.wideSearch, o.formationSet, o.appearance, o.appearanceArg})
            put8(b, v);
        for (uint8_t v : o.unused34)
            put8(b, v);
        put8(b, o.formationSlot);
        put8(b, o.id);
    }

    // Nodes follow their directory; offsets count from the directory's start.
    put32(b, static_cast<uint32_t>(taxiNetworks.size()));
    // Two networks of 3 and 2 nodes get offsets 16 and 16 + 36 = 52.
    size_t offset = 8 * taxiNetworks.size();
    for (size_t i = 0; i < taxiNetworks.size(); ++i) {
        put32(b, static_cast<uint32_t>(taxiNetworks[i].size()));
        const auto o = taxiOffsetOverrides.find(i);
        put32(b, o != taxiOffsetOverrides.end() ? o->second : static_cast<uint32_t>(offset));
        // Advances by the real size even when an override was written, so the other offsets stay
        // right and the nodes do not move.
        offset += 12 * taxiNetworks[i].size();
    }
    for (const auto& net : taxiNetworks)
        for (const auto& n : net) {
            putI32(b, n.x);
            putI32(b, n.z);
            put16(b, n.type);
            put16(b, n.parameter);
        }

    put32(b, static_cast<uint32_t>(routes.size()));
    // Same scheme with 16-byte points: two routes, the first of 2 points, get offsets 16 and 48.
    offset = 8 * routes.size();
    for (size_t i = 0; i < routes.size(); ++i) {
        put32(b, static_cast<uint32_t>(routes[i].size()));
        const auto o = routeOffsetOverrides.find(i);
        put32(b, o != routeOffsetOverrides.end() ? o->second : static_cast<uint32_t>(offset));
        offset += 16 * routes[i].size();
    }
    for (const auto& r : routes)
        for (const auto& p : r) {
            putI32(b, p.x);
            putI32(b, p.y);
            putI32(b, p.z);
            put16(b, p.type);
            put16(b, p.parameter);
        }

    put32(b, static_cast<uint32_t>(goals.size()));
    for (const auto& g : goals) {
        put8(b, g.subjectKind);
        put8(b, g.condition);
        put16(b, g.subject);
        put8(b, g.action);
        put8(b, g.actionParam);
        put8(b, g.actionArg);
        for (uint8_t v : g.unused)
            put8(b, v);
    }

    // This count has 16 bits, unlike the 32-bit counts of the other sections.
    put16(b, static_cast<uint16_t>(texts.size()));
    for (const auto& t : texts) {
        putField(b, t.text, 128);
        putField(b, t.sound, 16);
    }
    return b;
}

std::vector<uint8_t> MissionListWriter::build() const {
    std::vector<uint8_t> b;
    // A name of 15 characters fills its field without a terminating zero.
    auto entry = [&b](const std::string& name) {
        // An entry is 16 bytes: a zero, then the name padded to 15. "M01.ORF" gives the zero, 7
        // characters and 8 zeros.
        put8(b, 0);
        const size_t n = std::min<size_t>(name.size(), 15);
        b.insert(b.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
        b.insert(b.end(), 15 - n, 0);
    };
    put32(b, static_cast<uint32_t>(quick.size()));
    for (const auto& q : quick)
        entry(q);
    put32(b, unused);
    put32(b, static_cast<uint32_t>(campaigns.size()));
    // Each campaign carries its own count, so an empty one still takes 4 bytes.
    for (const auto& c : campaigns) {
        put32(b, static_cast<uint32_t>(c.size()));
        for (const auto& m : c)
            entry(m);
    }
    return b;
}

}  // namespace datakit
