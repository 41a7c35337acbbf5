// A front end set up on the datakit fixture, with its save file written to memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "frontend/front_end.h"

namespace frontend_test {

struct Menus {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
    vtr::FrontEnd fe;
    std::vector<std::string> saves;  // every save file written, in order

    struct Bytes {
        std::vector<uint8_t> archive, image;
    };
    static Bytes build(const datakit::FrontEndFixture& fixture) {
        datakit::ArchiveWriter aw;
        datakit::ImageWriter iw;
        fixture.addTo(aw, iw);
        return {aw.build(), iw.build()};
    }
    // The standard fixture is built once for all tests.
    static const Bytes& standardBytes() {
        static const Bytes bytes = build(datakit::FrontEndFixture::standard());
        return bytes;
    }

    Menus() : Menus(standardBytes()) {}
    explicit Menus(const datakit::FrontEndFixture& fixture) : Menus(build(fixture)) {}
    explicit Menus(const Bytes& bytes) {
        EXPECT_TRUE(archive.openBytes(bytes.archive));
        EXPECT_TRUE(image.assign(bytes.image));
        std::string error;
        // No program folder: nothing is read from or written to disk.
        EXPECT_TRUE(vtr::frontEndSetUp(fe, archive, image, "", error)) << error;
        fe.roster = vtr::Roster{};
        fe.saveToKeep.clear();
        fe.writeFile = [this](const std::string&, std::string_view content) {
            saves.emplace_back(content);
            return true;
        };
    }

    // A click at the centre of the current screen's button with this action.
    void click(int action) {
        const vtr::Button* b = find(action);
        ASSERT_NE(b, nullptr) << "no button " << action << " on screen " << fe.screen;
        clickAt(b->hitX + b->hitW / 2, b->hitY + b->hitH / 2);
    }
    int clickAt(int x, int y) {
        vtr::frontEndMouse(fe, x, y, true);
        const int r = vtr::frontEndStep(fe);
        vtr::frontEndMouse(fe, x, y, false);
        lastResult = r == 0 ? vtr::frontEndStep(fe) : r;
        return lastResult;
    }
    const vtr::Button* find(int action) const {
        for (const vtr::Button& b : vtr::activeButtons(fe))
            if (b.action == action)
                return &b;
        return nullptr;
    }
    void type(const std::string& s) {
        for (char c : s)
            vtr::frontEndChar(fe, static_cast<uint8_t>(c));
    }
    int lastResult = 0;
};

}  // namespace frontend_test
