// A WorldSession over a small mission of our own: the player's jet on a flat runway, an enemy
// aircraft that appears only with the optional units, and the end-of-mission texts in the image.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/flight_keys.h"
#include "app/launch_options.h"
#include "app/world_session.h"
#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/mission_writer.h"
#include "datakit/model_writer.h"
#include "datakit/terrain_writer.h"

namespace keystest {

// The constructor writes both texts into the image at the offsets WorldSession names for them.
inline constexpr const char* kGoalsDoneText = "ALL PRIMARY GOALS DONE";
inline constexpr const char* kFailedText = "THE MISSION HAS FAILED";

// Everything the views, weapons and wingmen are asked to do, in order.
class RecordingTargets final : public vtr::FlightTargets {
public:
    // Each request adds one entry to the log, so the order across different kinds of request can
    // be checked. selectView(2, true) logs "view 2 named", and with false just "view 2".
    void selectView(int view, bool showName) override {
        log.push_back("view " + std::to_string(view) + (showName ? " named" : ""));
    }
    // A query rather than a request, so it leaves no entry in the log.
    int cameraMode() const override { return mode; }
    void resetLook() override { log.push_back("look"); }
    void clearCameraInitialised() override { log.push_back("camera"); }
    void selectWeapon(sim::World&, int station) override {
        log.push_back("weapon " + std::to_string(station));
    }
    void nextWeapon(sim::World&) override { log.push_back("next weapon"); }
    void cycleTarget(sim::World&, int d) override { log.push_back("target " + std::to_string(d)); }
    void cycleContact(sim::World&, int d) override {
        log.push_back("contact " + std::to_string(d));
    }
    void buildTargetList(sim::World&) override { log.push_back("target list"); }
    void targetNearestNose(sim::World&) override { log.push_back("nose target"); }
    void releaseCountermeasures(sim::World&) override { log.push_back("countermeasures"); }
    void wingmanCommand(sim::World&, int c) override { log.push_back("wing " + std::to_string(c)); }

    // No recorded call changes this; a test that needs another camera mode sets it itself.
    int mode = 3;
    std::vector<std::string> log;
};

struct SessionRig {
    // Builds all data in memory and then the session, but starts no mission. A test can therefore
    // still change values or targets before it calls start().
    explicit SessionRig(bool directStart = true, int timeOfDayOverride = 0) {
        datakit::MissionWriter mission;
        mission.setTimeOfDay(2);
        mission.add("VTR", 32768, -16, 30000, 0, 2).id = 1;
        mission.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
        mission.add("MIG29", 40000, 16000, 40000, 0, 4).appearance = 1;
        datakit::ArchiveWriter archiveWriter;
        const auto orf = mission.build();
        const auto depth = datakit::flatHeightPcx(10);
        // A runway model whose radius is not the units' hit size of 2 wu.
        datakit::ModelPackageDef runway;
        runway.variants.push_back({0, {datakit::boxMesh("STRIP", 9, 0.5, 0.3, {})}});
        const auto runwayModel = datakit::writeModelPackage(runway);
        // The name M01 ties three places together: this member, the mission list given to the
        // terrain, and the default id of start(). Rename them together.
        archiveWriter.add("M01.ORF", orf).add("DEPTH01.PCX", depth).add("RUNWAY.PAK", runwayModel);
        datakit::addSmallTerrain(archiveWriter, 1, {"M01"});
        archive.openBytes(archiveWriter.build());

        datakit::ImageWriter imageWriter;
        datakit::putLegacyTables(imageWriter, datakit::defaultTables());
        imageWriter.putText(vtr::WorldSession::kGoalsDoneTextOffset, kGoalsDoneText);
        imageWriter.putText(vtr::WorldSession::kMissionFailedTextOffset, kFailedText);
        image.assign(imageWriter.build());

        options.directStart = directStart;
        options.timeOfDayOverride = timeOfDayOverride;
        session = std::make_unique<vtr::WorldSession>(archive, image, options, values);
        // Puts the recorder in place of the session's own targets; setTargets(nullptr) brings
        // those back. The keys are handed the recorder separately below.
        session->setTargets(&targets);
        keys = std::make_unique<vtr::FlightKeys>(*session, values, targets);
    }

    // The error text is dropped and only success is returned, so wrap the call in ASSERT_TRUE. It
    // may be called again on the same rig to begin a new mission.
    bool start(const std::string& id = "M01") {
        std::string error;
        return session->startMission(id, nullptr, error);
    }
    sim::World& world() { return session->world(); }
    // Returns copies of the texts as they stand now; notices that come later need another call.
    std::vector<std::string> noticeTexts() const {
        std::vector<std::string> out;
        for (const sim::Notice& n : session->world().notices)
            out.push_back(n.text);
        return out;
    }

    // The order of these members matters. The session is built from the four above it, and the
    // keys from the session, values and targets; destruction runs in reverse, so keys and session
    // go before the objects they were given.
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
    vtr::LaunchOptions options;
    vtr::ShellValues values;
    RecordingTargets targets;
    std::unique_ptr<vtr::WorldSession> session;
    std::unique_ptr<vtr::FlightKeys> keys;
};

}  // namespace keystest
