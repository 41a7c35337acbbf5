// The trace's notice and event lines of a phase of a vtrsim run.
#pragma once

#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "sim/world.h"
#include "trace_lines.h"

namespace vtr {

// Finds the notices a phase of the run posted by comparing the list before and after it: the
// World only appends notices and removes expired ones in order, and a restart clears the list.
class NoticeWatch {
public:
    void mark(const sim::World& world) { before_ = world.notices; }

    // Writes the notices appended since mark(). expiredBefore: the mission time the World's
    // expiry ran with in between, or none when no step ran.
    void report(std::ostream& out, int64_t step, const sim::World& world,
                std::optional<float> expiredAt) const {
        std::vector<sim::Notice> survivors;
        for (const sim::Notice& n : before_)
            if (!expiredAt || !(n.expiry < *expiredAt))
                survivors.push_back(n);
        size_t first = survivors.size();
        const auto& now = world.notices;
        if (now.size() < first)
            first = 0;
        for (size_t i = 0; i < first; ++i) {
            if (now[i].text != survivors[i].text || now[i].expiry != survivors[i].expiry) {
                first = 0;  // the list was replaced (a restart)
                break;
            }
        }
        const double time = world.missionTime;
        for (size_t i = first; i < now.size(); ++i) {
            // The duration as posted; rounded to milliseconds to undo the float expiry.
            const double seconds = std::round((now[i].expiry - time) * 1000.0) / 1000.0;
            out << noticeLine(step, time, now[i], seconds) << '\n';
        }
    }

private:
    std::vector<sim::Notice> before_;
};

inline void reportEvents(std::ostream& out, int64_t step, sim::World& world) {
    for (const sim::WorldEvent& e : world.events)
        out << eventLine(step, e) << '\n';
    world.events.clear();
}

}  // namespace vtr
