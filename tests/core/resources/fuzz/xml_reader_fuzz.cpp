// The XML reader and the property-list sheet reader on hostile text.
#include <cstdint>
#include <string>

#include "core/resources/paths/sax_reader.h"
#include "engine/base/diagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    std::size_t elements = 0;
    resxml::SaxHandlers h;
    h.start = [&](const std::string& name, const resxml::Attributes& a) { elements += name.size() + a.size(); };
    h.end = [&](const std::string&) { --elements; };
    resxml::parse(data, size, h);
    resxml::SheetInfo info;
    resxml::readSheet(data, size, info);
    return 0;
}
