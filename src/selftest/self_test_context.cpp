/*
 * Saves the runs' reports and pictures in the context's program folder, all through
 * writeFileReplacing, so that a failed write leaves the earlier file in place.
 */
#include "selftest/self_test_context.h"

#include <vector>

#include "render/screen_capture.h"
#include "selftest/report_file.h"

namespace vtr {

bool writeProgramFile(SelfTestContext& context, const std::string& name,
                      std::span<const uint8_t> bytes) {
    return writeFileReplacing(context.platform(), context.programFile(name), bytes);
}

bool writeProgramFile(SelfTestContext& context, const std::string& name, const std::string& text) {
    return writeProgramFile(context, name,
                            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool capturePicture(SelfTestContext& context, const std::string& name) {
    platform::Platform& platform = context.platform();
    // Handed to the BMP writer so that pictures take the same route through a temporary file as
    // the reports; its result tells whether the replacement succeeded.
    const FileWriter write = [&platform](const std::string& path, const std::vector<uint8_t>& b) {
        return writeFileReplacing(platform, path, b);
    };
    return writeScreenBmp(context.programFile(name), context.clientWidth(), context.clientHeight(),
                          context.gl(), write);
}

}  // namespace vtr
