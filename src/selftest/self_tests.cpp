/*
 * Implements the self-test runs and the table that ties each command-line option to its run.
 * askedSelfTestRun picks an entry by its option flag, and the entry's function then works through
 * the SelfTestContext: it starts a mission or drives the menus, hands the real checking to helpers
 * from the other self-test headers, and writes pictures and a text report as program files. The
 * exit code is 0 for success and 1 for failure. Runs that draw must read a picture back before
 * swapping buffers, and runs that fly stop with 1 when there is no flight session or the mission
 * does not start.
 */
#include "selftest/self_tests.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/frame640.h"
#include "data/indexed_image.h"
#include "frontend/front_end.h"
#include "render/frame_rate.h"
#include "render/gl_core.h"
#include "render/scene_renderer.h"
#include "selftest/ai_test_runs.h"
#include "selftest/dumptex.h"
#include "selftest/flight_selftests.h"
#include "selftest/fxtest.h"
#include "selftest/menutest.h"
#include "selftest/report_file.h"
#include "selftest/self_test_flight.h"
#include "selftest/shadowtest.h"
#include "selftest/soundtest.h"
#include "selftest/topdown.h"
#include "selftest/videotest.h"
#include "selftest/viewtest.h"

namespace vtr {

namespace {

// Needs neither a flight session nor a mission, and the value of runDumptex becomes the exit code
// unchanged.
int dumptexRun(SelfTestContext& c) {
    return runDumptex(c.platform(), c.archive(), c.texturesPath(),
                      c.programFile(kDumptexReportName), c.dumptexHooks());
}

// Starts the mission that viewTestMission settles on, then lets takeViewTestShots arrange the
// views and call back once per picture. The exit code tells only whether the mission started and
// the report was written; a picture that was not saved is handed back to takeViewTestShots as
// false.
int viewTestRun(SelfTestContext& c) {
    SelfTestFlight* session = c.flight();
    const std::string mission = viewTestMission(c.namedMission(), c.frontEnd());
    if (!session || !c.startMission(mission, nullptr)) {
        return 1;
    }
    int frames = 0;
    uint64_t drawing = 0;
    const std::vector<ViewTestShot> shots =
        takeViewTestShots(*session, [&](const std::string& file) {
            c.pumpMessages();
            // The clock starts after the messages are pumped, so window handling does not count as
            // drawing time. Drawing, reading back, saving and swapping all do.
            const uint64_t start = c.platform().nowNanoseconds();
            c.drawFlightFrame();
            // The picture read back waits for the frame to be drawn; the swap is part of it.
            const bool saved = capturePicture(c, file);
            c.swapBuffers();
            drawing += c.platform().nowNanoseconds() - start;
            ++frames;
            return saved;
        });
    // The rate covers the pictures taken together: the frames counted by the callback over their
    // summed nanoseconds.
    const std::string report =
        viewTestReport(shots) + fpsReportLine(framesPerSecond(frames, drawing));
    return writeProgramFile(c, kViewTestReportName, report) ? 0 : 1;
}

// Works like viewTestRun but draws the scene straight through the session, without drawFlightFrame
// and without timing. The report is built from the session as well as the shots, so it has to be
// made while the session still holds the flown mission.
int fxTestRun(SelfTestContext& c) {
    SelfTestFlight* session = c.flight();
    const std::string mission = viewTestMission(c.namedMission(), c.frontEnd());
    if (!session || !c.startMission(mission, nullptr)) {
        return 1;
    }
    const std::vector<FxTestShot> shots =
        takeFxTestShots(*session, [&c, session](const std::string& file) {
            c.pumpMessages();
            session->renderScene(c.clientWidth(), c.clientHeight(), 1.0);
            const bool saved = capturePicture(c, file);
            c.swapBuffers();
            return saved;
        });
    return writeProgramFile(c, kFxTestReportName, fxTestReport(*session, shots)) ? 0 : 1;
}

// Supplies the drawing and saving that takeShadowTestShots needs and leaves the measuring to it.
// The renderer is tested before the mission starts because the draw callback dereferences it
// without a further check. Unlike the picture-only runs, this one also returns 1 when a shot fails
// its measurement.
int shadowTestRun(SelfTestContext& c) {
    SelfTestFlight* session = c.flight();
    const std::string mission = viewTestMission(c.namedMission(), c.frontEnd());
    if (!session || !c.renderer() || !c.startMission(mission, nullptr)) {
        return 1;
    }
    const ShadowDraw draw = [&c, session](const std::array<float, 3>& sun, bool shadows) {
        SkyState& sky = c.renderer()->sky();
        // The sky belongs to the renderer and outlives this call, so it is copied here and put
        // back after the swap. Without that, the first draw with shadows off would leave the
        // opacity at 0 and the next draw with shadows on would show none.
        const SkyState kept = sky;
        sky.sunDirection = sun;
        if (!shadows)
            sky.shadowOpacity = 0;
        c.pumpMessages();
        const int width = c.clientWidth();
        const int height = c.clientHeight();
        session->renderScene(width, height, 1.0);
        ScreenPicture picture;
        // A window without area leaves the picture empty, which valid() rejects, so the shot is
        // reported as not drawn instead of being measured.
        if (width > 0 && height > 0) {
            picture.width = width;
            picture.height = height;
            // Four bytes per pixel, so 640 by 480 takes 1,228,800 bytes. The cast widens the
            // product before it can overflow an int, and a pack alignment of 1 makes GL write rows
            // without padding, which matches this size.
            picture.bgra.resize(static_cast<size_t>(width) * height * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, picture.bgra.data());
        }
        c.swapBuffers();
        sky = kept;
        return picture;
    };
    const ShadowSave save = [&c](const std::string& file, const ScreenPicture& picture) {
        // An empty result from the encoder counts as a failed save, and no file is written for it.
        const std::vector<uint8_t> bytes =
            encodeScreenBmp(picture.width, picture.height, picture.bgra);
        return !bytes.empty() && writeProgramFile(c, file, bytes);
    };
    const std::vector<ShadowTestShot> shots = takeShadowTestShots(*session, draw, save);
    if (!writeProgramFile(c, kShadowTestReportName, shadowTestReport(shots))) {
        return 1;
    }
    return shadowTestPassed(shots) ? 0 : 1;
}

// Takes one picture and passes the mission name on as given, without viewTestMission. The camera
// is placed after the view is selected and directly before drawing, so the placed camera is the
// one the scene is drawn with.
int topDownRun(SelfTestContext& c) {
    SelfTestFlight* session = c.flight();
    if (!session || !c.startMission(c.namedMission(), nullptr)) {
        return 1;
    }
    Scene& scene = session->scene();
    scene.selectView(session->world(), kTopDownView, false, {});
    placeTopDownCamera(scene.camera(), session->world(), session->sceneInput(1.0).ground,
                       c.testOptions().topDownHeight);
    c.pumpMessages();
    session->renderScene(c.clientWidth(), c.clientHeight(), 1.0);
    const bool saved = capturePicture(c, kTopDownPictureName);
    c.swapBuffers();
    return saved ? 0 : 1;
}

// Needs no flight session: the script builds a small world of its own and returns both files in
// memory. The wave is written first, and if that fails the report is not written.
int soundTestRun(SelfTestContext& c) {
    const SoundTestResult r = runSoundTestScript(c.archive());
    const bool wrote = writeProgramFile(c, kSoundTestWaveName, r.wave) &&
                       writeProgramFile(c, kSoundTestReportName, r.report);
    return wrote ? 0 : 1;
}

// Whether the video completed, and its seconds, go into the report line only. The exit code
// reflects the writing of that line.
int videoTestRun(SelfTestContext& c) {
    const std::string& name = c.testOptions().videoTestFile;
    double seconds = 0;
    const bool completed = c.playTestVideo(name, seconds);
    return writeProgramFile(c, kVideoTestReportName, videoTestLine(name, completed, seconds)) ? 0
                                                                                              : 1;
}

// The scripted flight self-tests: one, or all with --autotest; 1 when a check failed.
int flightSelfTestsRun(SelfTestContext& c) {
    SelfTestFlight* session = c.flight();
    if (!session)
        return 1;
    const SelfTestOptions& options = c.testOptions();
    // Filled in a fixed order, whatever order the options were typed in. With autoTest set, the
    // single flags add nothing to the list.
    std::vector<FlightSelfTest> tests;
    if (options.autoTest) {
        tests.assign(std::begin(kAllFlightSelfTests), std::end(kAllFlightSelfTests));
    } else {
        if (options.gearTest)
            tests.push_back(FlightSelfTest::Gear);
        if (options.ilsTest)
            tests.push_back(FlightSelfTest::Ils);
        if (options.ejectTest)
            tests.push_back(FlightSelfTest::Eject);
        if (options.wingTest)
            tests.push_back(FlightSelfTest::Wing);
        if (options.createTest)
            tests.push_back(FlightSelfTest::Create);
    }
    std::vector<std::string> quick;
    for (const MissionEntry& m : c.frontEnd().quickMissions)
        quick.push_back(m.missionId);
    std::vector<std::pair<FlightSelfTest, SelfTestResult>> runs;
    bool wrote = true;
    for (const FlightSelfTest t : tests) {
        // A named mission is flown by every test; else each takes its default.
        std::vector<std::string> missions;
        // The name stays empty when createTest or autoTest is set, so the other tests then fly the
        // quick missions. For example, gearTest alone with a named mission flies just that one,
        // while gearTest together with createTest flies the quick missions for Gear and gives the
        // named one to Create. Under autoTest without createTest, Create would get QMC01.
        const std::string named =
            options.createTest || options.autoTest ? std::string() : c.namedMission();
        if (t == FlightSelfTest::Create) {
            missions.push_back(options.createTest ? c.namedMission() : "QMC01");
        } else if (!named.empty()) {
            missions.push_back(named);
        } else {
            missions = quick;
        }
        c.pumpMessages();
        SelfTestResult r = runFlightSelfTest(t, *session, missions);
        // The write stands on the left of the && so that it still happens after an earlier one
        // failed. The report is taken before r is moved into runs.
        wrote = writeProgramFile(c, selfTestReportName(t), r.report()) && wrote;
        runs.emplace_back(t, std::move(r));
    }
    if (options.autoTest) {
        wrote = writeProgramFile(c, kAutoTestReportName, autoTestReport(runs)) && wrote;
    }
    const bool passed =
        std::all_of(runs.begin(), runs.end(), [](const auto& r) { return r.second.passed(); });
    return wrote && passed ? 0 : 1;
}

// Draws each menu picture into the software frame and saves it from there, so the files do not
// depend on the window's size or on what GL shows; presenting only puts it on screen. A picture
// that could not be written is left out of the report and makes the run return 1.
int menuTestRun(SelfTestContext& c) {
    Frame640& frame = c.frame();
    std::vector<MenuTestShot> shots;
    bool ok = true;
    for (int n = 0; n < kMenuTestPictures; ++n) {
        c.pumpMessages();
        prepareMenuTestPicture(c.frontEnd(), n);
        drawMenuTestPicture(c.frontEnd(), frame, n);
        frame.present(c.clientWidth(), c.clientHeight(), c.gl());
        c.swapBuffers();
        const MenuTestShot shot = menuTestShot(n);
        if (writeProgramFile(c, shot.file, frameBmp(frame))) {
            shots.push_back(shot);
        } else {
            ok = false;
        }
    }
    ok = writeProgramFile(c, kMenuTestReportName, menuTestReport(shots)) && ok;
    return ok ? 0 : 1;
}

// A new pilot through the menus to the first campaign mission, a short flight, a scripted
// outcome to the debriefing and on to the next briefing, with the save file it leaves.
int flowTestRun(SelfTestContext& c) {
    ReportFile report(c.platform(), c.programFile(kFlowTestReportName));
    FrontEnd& fe = c.frontEnd();
    // A fresh roster in a save file of its own: the player's pilots are not touched.
    fe.roster = Roster{};
    fe.savePath = c.programFile(kFlowTestSaveName);
    bool ok = true;
    // Prints one line per check and remembers any failure in ok. The result is also returned, so
    // that the steps which later ones depend on can end the run early.
    auto check = [&](bool passed, const std::string& text) {
        report.print("%s %s\n", passed ? "ok" : "FAILED", text.c_str());
        ok = ok && passed;
        return passed;
    };
    auto mission = [&fe] {
        return fe.hasSelection ? fe.selectedMission.missionId : std::string("none");
    };

    // The front end is driven by the same calls in a strict order: each action works on the screen
    // the one before it left behind. The name is typed in lower case one character at a time and
    // is expected back in capitals.
    frontEndAction(fe, 2);
    for (char ch : std::string("flow test"))
        frontEndChar(fe, static_cast<uint8_t>(ch));
    frontEndAction(fe, 30);
    const PilotSlot& pilot = fe.roster.slots[0];
    check(holdsPilot(pilot) && pilot.name == "FLOW TEST" && fe.roster.currentPilot == 0,
          "new pilot \"" + pilot.name + "\" in slot 0, campaign " +
              std::to_string(pilot.campaign + 1));
    // Nothing after this point makes sense without the briefing, so the run stops here. The report
    // is committed first to keep the lines printed so far.
    if (!check(fe.screen == kScreenBriefing && fe.campaignIndex == 0,
               "briefing of the first campaign mission " + mission())) {
        report.commit();
        return 1;
    }
    // The action alone does not start the flight. The following step must answer kStartMission,
    // and only then is startSelectedMission called.
    frontEndAction(fe, 50);
    const bool start = frontEndStep(fe) == kStartMission;
    const std::string id = c.selectedMissionId();
    if (!check(start && c.startSelectedMission(), "mission " + id + " started")) {
        report.commit();
        return 1;
    }
    constexpr int kSteps = 80;
    // Default control samples are used throughout, so the flight needs no input device.
    for (int k = 0; k < kSteps; ++k)
        c.flyStep(sim::ControlSample{});
    check(c.flying(), "flew " + std::to_string(kSteps) + " steps");
    // The outcome is derived from the real flight's result before endFlownMission is called with
    // it.
    const sim::MissionOutcome result = flowTestOutcome(c.flownResult());
    c.endFlownMission(result);
    check(fe.screen == kScreenDebriefing, "mission ended with the scripted outcome: score " +
                                              std::to_string(result.score) + ", pass score " +
                                              std::to_string(passScore(0, 0)));
    for (const ScreenText& t : debriefingTexts(fe.debrief.result))
        report.print("   debriefing: %s\n", t.text.c_str());
    frontEndDraw(fe, c.frame());
    c.frame().present(c.clientWidth(), c.clientHeight(), c.gl());
    c.swapBuffers();
    frontEndAction(fe, 90);
    // Missions are counted from 0 in the roster and from 1 in the text: a stored 1 is printed as
    // mission 2.
    check(fe.screen == kScreenBriefing && fe.roster.slots[0].mission == 1,
          "continue: the pilot is at mission " + std::to_string(fe.roster.slots[0].mission + 1) +
              ", briefing of " + mission());

    std::ifstream saved(fe.savePath, std::ios::binary);
    std::stringstream lines;
    lines << saved.rdbuf();
    // Looks in the file itself, not in the roster, for the advanced pilot. The name stands there
    // with an underscore in place of its space. Calling str() does not consume the stream, so the
    // loop below can still print the file from its first line.
    check(saved.good() && lines.str().find("pilot 0 0 1 0 0 FLOW_TEST") != std::string::npos,
          "saved to " + std::string(kFlowTestSaveName) + ":");
    std::string line;
    while (std::getline(lines, line))
        report.print("   %s\n", line.c_str());
    // The commit comes first in the condition, so the report is completed even when a check has
    // failed.
    return report.commit() && ok ? 0 : 1;
}

// The legacy AI bridge's run and the native behaviour's route run on a started mission.
int aiRun(SelfTestContext& c, bool bridge) {
    SelfTestFlight* session = c.flight();
    const std::string mission = viewTestMission(c.namedMission(), c.frontEnd());
    if (!session || !c.startMission(mission, nullptr))
        return 1;
    // The same flag picks the test here and the report's name below, and the two choices have to
    // stay in step.
    const std::string text = bridge ? runAiVmTest(*session) : runAiFlight(*session);
    return writeProgramFile(c, bridge ? kAiVmTestReportName : kAiFlightReportName, text) ? 0 : 1;
}

// The table holds plain function pointers that take only the context, so the bridge flag is bound
// by this wrapper and the next.
int aiVmTestRun(SelfTestContext& c) {
    return aiRun(c, true);
}

int aiFlightRun(SelfTestContext& c) {
    return aiRun(c, false);
}

// In the order the shell looks: the first one asked for runs. The scripted flight tests share
// one run, which flies each of them that was asked for.
constexpr SelfTestRun kSelfTestRuns[] = {
    {"--dumptex", &SelfTestOptions::dumpTextures, true, dumptexRun},
    {"--viewtest", &SelfTestOptions::viewTest, true, viewTestRun},
    {"--fxtest", &SelfTestOptions::fxTest, true, fxTestRun},
    {"--shadowtest", &SelfTestOptions::shadowTest, true, shadowTestRun},
    {"--topdown", &SelfTestOptions::topDown, true, topDownRun},
    {"--soundtest", &SelfTestOptions::soundTest, true, soundTestRun},
    {"--videotest", &SelfTestOptions::videoTest, true, videoTestRun},
    {"--autotest", &SelfTestOptions::autoTest, true, flightSelfTestsRun},
    {"--geartest", &SelfTestOptions::gearTest, true, flightSelfTestsRun},
    {"--ilstest", &SelfTestOptions::ilsTest, true, flightSelfTestsRun},
    {"--ejecttest", &SelfTestOptions::ejectTest, true, flightSelfTestsRun},
    {"--wingtest", &SelfTestOptions::wingTest, true, flightSelfTestsRun},
    {"--createtest", &SelfTestOptions::createTest, true, flightSelfTestsRun},
    {"--menutest", &SelfTestOptions::menuTest, true, menuTestRun},
    {"--flowtest", &SelfTestOptions::flowTest, true, flowTestRun},
    {"--aivmtest", &SelfTestOptions::aiVmTest, true, aiVmTestRun},
    {"--aiflight", &SelfTestOptions::aiFlight, true, aiFlightRun},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole
// program.
std::span<const SelfTestRun> selfTestRuns() {
    return kSelfTestRuns;
}

// Reads each entry's flag through its member pointer. With gearTest and ilsTest both set, the gear
// entry is returned, and its shared function flies both tests; with viewTest and gearTest set,
// only the view test is run. The pointer leads into the static table, so the caller must not free
// it.
const SelfTestRun* askedSelfTestRun(const SelfTestOptions& options) {
    for (const SelfTestRun& t : kSelfTestRuns)
        if (options.*t.asked)
            return &t;
    return nullptr;
}

}  // namespace vtr
