// Model packages from outside: parsing and building (headless) must never read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "render/model.h"
#include "render/model_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    for (int variant : {-1, 0, 1, 1000}) {
        vtr::PackageVariant parsed;
        if (vtr::parseModelPackage(bytes, variant, parsed)) {
            const vtr::Model model = vtr::buildModel(parsed, nullptr);
            (void)model;
        }
    }
    return 0;
}
