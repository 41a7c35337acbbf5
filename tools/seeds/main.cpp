// vtrseeds DIR [TARGET ...]: the seed corpus of each fuzz target into DIR/<target>/.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/image_writer.h"
#include "demodata/demo_folder.h"
#include "seeds/seeds.h"

namespace seeds {

namespace {

// The list sits inside a function so that it exists at the first push_back: VTR_SEEDS makes its
// Registration objects as statics in other source files, and C++ leaves open which file's statics
// are set up first. The order of the targets is therefore not something to rely on.
std::vector<Target>& registry() {
    static std::vector<Target> all;
    return all;
}

struct Demo {
    vtr::ResourceArchive archive;
    std::vector<uint8_t> image;
    Demo() {
        datakit::ArchiveWriter archiveWriter;
        datakit::ImageWriter imageWriter;
        demodata::buildDemo(archiveWriter, imageWriter);
        archive.openBytes(archiveWriter.build());
        image = imageWriter.build();
    }
};

// Built at the first call and then shared by the seed makers. The references that demoArchive and
// demoImageBytes hand out point into this one object, so they hold for as long as main runs.
const Demo& demo() {
    static const Demo d;
    return d;
}

}  // namespace

Registration::Registration(const char* target, SeedMaker maker) {
    registry().push_back({target, maker});
}

const std::vector<Target>& targets() {
    return registry();
}

const vtr::ResourceArchive& demoArchive() {
    return demo().archive;
}

const std::vector<uint8_t>& demoImageBytes() {
    return demo().image;
}

// Copies the member's bytes. A name that is not found gives an empty vector, and main stops with
// exit code 1 on an empty seed, so a maker that can do without a member has to test for it before
// adding it.
std::vector<uint8_t> demoMember(std::string_view name) {
    const vtr::MemberView m = demo().archive.find(name);
    return m ? std::vector<uint8_t>(m.data, m.data + m.size) : std::vector<uint8_t>{};
}

}  // namespace seeds

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vtrseeds DIR [TARGET ...]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    int written = 0;
    for (const seeds::Target& t : seeds::targets()) {
        // Without TARGET arguments the list is empty and each target runs. The list holds
        // std::string, so the names are compared by text and not by pointer.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), t.name) == wanted.end())
            continue;
        seeds::Seeds s;
        t.maker(s);
        std::error_code ec;
        const std::filesystem::path folder = dir / t.name;
        std::filesystem::create_directories(folder, ec);
        for (const seeds::Seeds::File& f : s.files) {
            if (f.bytes.empty()) {
                std::fprintf(stderr, "vtrseeds: %s: %s is empty\n", t.name, f.name.c_str());
                return 1;
            }
            std::ofstream out(folder / f.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(f.bytes.data()),
                      static_cast<std::streamsize>(f.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "vtrseeds: cannot write %s\n",
                             (folder / f.name).string().c_str());
                return 1;
            }
            ++written;
        }
    }
    std::printf("vtrseeds: %d seed files\n", written);
    return 0;
}
