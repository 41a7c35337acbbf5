/*
 * Lets the shell run without a simulation: a mission starts if the archive lists it, the throttle
 * setting is remembered, and drawing fills the view with one colour.
 */
#include "app/flight_session.h"

#include "app/controllers.h"

#include "app/launch_options.h"
#include "data/resource_archive.h"
#include "render/gl_core.h"

namespace vtr {

bool ArchiveOnlyFlightSession::startMission(const std::string& missionId,
                                            const sim::MissionOptions* options,
                                            std::string& error) {
    // The id is put in upper case first, so "qmc01" looks for "QMC01.ORF". The options are not
    // used.
    if (!archive_.find(upperAscii(missionId) + ".ORF")) {
        error = "No such mission: " + missionId;
        return false;
    }
    return true;
}

void ArchiveOnlyFlightSession::throttleStep(int direction) {
    throttle_ = throttleStepTarget(throttle_, direction);
}

void ArchiveOnlyFlightSession::drawScene(int width, int height, double alpha, double dt) {
    // Nothing is flown yet: a plain sky colour shows that the flight mode is running.
    glViewport(0, 0, width, height);
    glClearColor(0.35f, 0.55f, 0.8f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace vtr
