// A data folder of our own for vtrsim runs (RESOURCE.RES with flat terrain and the missions the
// test gives, and extracted/VTR_decrypted.bin), the in-process runner and readers of its trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/height_writer.h"
#include "datakit/image_writer.h"
#include "datakit/legacy_tables_writer.h"
#include "datakit/mission_writer.h"
#include "datakit/terrain_writer.h"
#include "json_line.h"
#include "vtrsim_runner.h"

namespace vtrsimtest {

namespace fs = std::filesystem;

constexpr uint32_t kGoalsDoneText = 0x222AE;
constexpr uint32_t kFailedText = 0x22316;

struct Run {
    int code = 0;
    std::string out, err;
    std::vector<std::string> lines;
};

class DataFolder : public ::testing::Test {
protected:
    using Run = vtrsimtest::Run;  // not the base class's Run()

    // Missions by id (for example "M01"); all of region 1, whose terrain is flat at height 40.
    // `edit` may change the archive before it is written (a broken terrain, say).
    void writeData(const std::vector<std::pair<std::string, datakit::MissionWriter>>& missions,
                   const std::function<void(datakit::ArchiveWriter&)>& edit = {}) {
        // Unique per run: several builds may run these tests at once on one machine.
        if (dir_.empty()) {
            dir_ = fs::temp_directory_path() /
                   ("vtrsim_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(std::random_device{}()));
        }
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "extracted");

        datakit::MissionListWriter list;
        datakit::ArchiveWriter archive;
        std::vector<std::string> ids;
        for (const auto& [id, mission] : missions) {
            list.quick.push_back(id + ".ORF");
            archive.add(id + ".ORF", mission.build());
            ids.push_back(id);
        }
        datakit::addSmallTerrain(archive, 1, ids);
        archive.add("VTR.MSN", list.build()).add("DEPTH01.PCX", datakit::flatHeightPcx(10));
        if (edit)
            edit(archive);
        ASSERT_TRUE(archive.writeFile((dir_ / "RESOURCE.RES").string()));

        datakit::ImageWriter image;
        datakit::putLegacyTables(image, datakit::defaultTables());
        image.putText(kGoalsDoneText, "ALL GOALS DONE");
        image.putText(kFailedText, "MISSION FAILED");
        ASSERT_TRUE(image.writeFile((dir_ / "extracted" / "VTR_decrypted.bin").string()));
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    Run run(const std::string& script, std::vector<std::string> extra = {},
            const std::string& mission = "m01") {
        const fs::path scriptPath = dir_ / "script.txt";
        std::ofstream(scriptPath) << script;
        std::vector<std::string> args{"--res", (dir_ / "RESOURCE.RES").string(), "--script",
                                      scriptPath.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(mission);
        std::ostringstream out, err;
        Run r;
        r.code = vtr::runVtrsim(args, out, err);
        r.out = out.str();
        r.err = err.str();
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            r.lines.push_back(l);
        return r;
    }

    fs::path dir_;
};

// The value of a numeric field, found after the given position.
inline double number(const std::string& line, const std::string& key, size_t from = 0) {
    const std::string k = "\"" + key + "\":";
    const size_t p = line.find(k, from);
    if (p == std::string::npos)
        return -1e300;
    return std::stod(line.substr(p + k.size()));
}

struct StateView {
    int64_t step;
    std::string line;
    double player(const std::string& key) const {
        return number(line, key, line.find("\"player\":"));
    }
    // A field of the unit object with that index.
    double unit(size_t index, const std::string& key) const {
        const size_t at =
            line.find("{\"index\":" + std::to_string(index) + ",", line.find("\"units\":"));
        return at == std::string::npos ? -1e300 : number(line, key, at);
    }
    double field(const std::string& key) const {
        return number(line, key, line.find("\"missiles\":"));
    }
};

inline std::vector<StateView> states(const std::vector<std::string>& lines) {
    std::vector<StateView> out;
    for (const std::string& l : lines)
        if (l.starts_with("{\"type\":\"state\""))
            out.push_back({static_cast<int64_t>(number(l, "step")), l});
    return out;
}

// The step of the first notice with that text, or -1.
inline int64_t noticeStep(const std::vector<std::string>& lines, const std::string& text) {
    const std::string quoted = "\"text\":" + vtr::JsonLine::quoted(text);
    for (const std::string& l : lines)
        if (l.starts_with("{\"type\":\"notice\"") && l.find(quoted) != std::string::npos)
            return static_cast<int64_t>(number(l, "step"));
    return -1;
}

inline bool hasNotice(const std::vector<std::string>& lines, const std::string& text) {
    return noticeStep(lines, text) >= 0;
}

}  // namespace vtrsimtest
