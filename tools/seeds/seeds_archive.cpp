// Resource archives: a few members under a key with no zero byte, and the front-end fixture's
// archive of several hundred kilobytes.
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_archive) {
    datakit::ArchiveWriter small({0x5A, 0xC3, 0x17, 0x8E});
    small.add("HELLO.TXT", std::string_view("hello"))
        .add("A.PCX", std::string_view("picture"))
        .add("LONGNAME.WAV", std::string_view("RIFF"));
    seeds.add("small.res", small.build());

    datakit::ArchiveWriter fixture;
    datakit::ImageWriter image;
    datakit::addFrontEndMembers(fixture, image);
    seeds.add("front_end.res", fixture.build());
}
