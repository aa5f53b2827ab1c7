// Picture data from files reaches the PNG and JPEG decoders unchecked; any
// input must give a clean failure or a consistent image, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/render/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        eng::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    eng::Image* img = new eng::Image();
    if (img->initWithData(data, size)) {
        if (img->dataSize() != static_cast<size_t>(img->getWidth()) * img->getHeight() * 4) __builtin_trap();
        std::vector<unsigned char> png;
        img->encodePng(png);
    }
    img->release();
    return 0;
}
