// What the self-test runs need of the program that runs them: its platform and data, the window
// to draw into, the front end, the flight and the mission start. The shell implements it; the
// runs know nothing else of the shell. Below: the report and picture writing the runs share.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "selftest/self_test_options.h"
#include "sim/goals.h"

namespace sim {
struct ControlSample;
struct MissionOptions;
}  // namespace sim

namespace vtr {

namespace platform {
class Platform;
}
class Frame640;
class ResourceArchive;
class SceneRenderer;
class SelfTestFlight;
struct DumptexHooks;
struct FrontEnd;
struct GlFunctions;

class SelfTestContext {
public:
    virtual ~SelfTestContext() = default;

    virtual platform::Platform& platform() = 0;
    virtual const ResourceArchive& archive() const = 0;
    virtual const SelfTestOptions& testOptions() const = 0;
    // The mission the command line named (upper case; empty when none).
    virtual const std::string& namedMission() const = 0;
    // The path of a file in the folder the runs write into: the program folder, or the per-user
    // data folder when the program folder cannot be written.
    virtual std::string programFile(const std::string& name) const = 0;
    // The folder --dumptex exports the textures into (beside the reports).
    virtual const std::string& texturesPath() const = 0;

    // The window: its client size, its messages and its back buffer.
    virtual int clientWidth() const = 0;
    virtual int clientHeight() const = 0;
    virtual void pumpMessages() = 0;
    virtual void swapBuffers() = 0;
    virtual const GlFunctions& gl() const = 0;
    // The renderer once set up (its sky), else null.
    virtual SceneRenderer* renderer() = 0;
    // The export run's loaders.
    virtual const DumptexHooks& dumptexHooks() const = 0;

    // The menus and their 640 × 480 frame.
    virtual FrontEnd& frontEnd() = 0;
    virtual Frame640& frame() = 0;

    // The World's flight behind the shell, or null when the shell flies none.
    virtual SelfTestFlight* flight() = 0;
    // The shell's mission start, with its loading picture and its message box on failure.
    virtual bool startMission(const std::string& missionId, const sim::MissionOptions* options) = 0;
    // The flight's frame as the loop draws it, with no time passing: the view update, then the
    // picture at the step's end.
    virtual void drawFlightFrame() = 0;
    // The mission the menus have selected, and its start through the shell.
    virtual std::string selectedMissionId() const = 0;
    virtual bool startSelectedMission() = 0;
    // Whether the shell is flying a mission.
    virtual bool flying() const = 0;
    // One step of the flown mission with the sample, as the loop runs it.
    virtual void flyStep(const sim::ControlSample& sample) = 0;
    // The flown mission's result record, and its end with a result given to the menus.
    virtual sim::MissionOutcome flownResult() const = 0;
    virtual void endFlownMission(const sim::MissionOutcome& result) = 0;

    // Plays the named video from the video folders in the window, showing only the video test's
    // frames and saving each of them as a picture. False when it was interrupted; seconds: how
    // long it played.
    virtual bool playTestVideo(const std::string& name, double& seconds) = 0;
};

// A file directly in the program folder, written whole through a temporary file beside it.
bool writeProgramFile(SelfTestContext& context, const std::string& name,
                      std::span<const uint8_t> bytes);
// The same for a text.
bool writeProgramFile(SelfTestContext& context, const std::string& name, const std::string& text);
// The back buffer at the client size as a BMP file in the program folder.
bool capturePicture(SelfTestContext& context, const std::string& name);

}  // namespace vtr
