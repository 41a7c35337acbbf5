/*
 * Holds the calls that take something out of the front end, leaving it cleared, and the hand-over
 * of a mission's result.
 */
#include "app/menu_port.h"

#include <utility>

#include "frontend/debriefing.h"

namespace vtr {

std::vector<std::string> MenuPort::takeVideoQueue() {
    std::vector<std::string> queue;
    queue.swap(fe_.videoQueue);
    return queue;
}

bool MenuPort::takePassScoreFlag() {
    return std::exchange(fe_.passScoreStart, false);
}

void MenuPort::recordResult(const sim::MissionOutcome& result) {
    // Without the qualifier the name would find this member instead of the free function.
    vtr::recordResult(fe_, result);
}

}  // namespace vtr
