// The XML reader, the property-list sheet reader and the engine's
// property-list reader on hostile text.
#include <cstdint>
#include <string>

#include "core/resources/paths/sax_reader.h"
#include "engine/base/diagnostics.h"
#include "engine/data/plist.h"

namespace {

// Reads every value once, as each kind.
void walk(const eng::PlistValue& v, int depth) {
    // Bounds the recursion on deeply nested input: the root is depth 0, values at depth 64 are
    // still read, and those at 65 are dropped.
    if (depth > 64) return;
    (void)v.asInt();
    (void)v.asFloat();
    (void)v.asBool();
    for (const auto& entry : v.entries()) {
        (void)v.intAt(entry.first);
        (void)v.stringAt(entry.first);
        walk(entry.second, depth + 1);
    }
    for (const eng::PlistValue& item : v.items()) walk(item, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (eng::setLogSink([](const std::string&) {}), true);
    (void)quiet;
    // Unsigned, so a decrement below zero wraps instead of overflowing. An element "ab" with one
    // attribute adds 2 + 1 and its end takes 1 off, leaving 2.
    std::size_t elements = 0;
    resxml::SaxHandlers h;
    h.start = [&](const std::string& name, const resxml::Attributes& a) { elements += name.size() + a.size(); };
    h.end = [&](const std::string&) { --elements; };
    resxml::parse(data, size, h);
    resxml::SheetInfo info;
    resxml::readSheet(data, size, info);
    eng::PlistValue value;
    // A refused input leaves no value worth walking.
    if (eng::PlistValue::parse(data, size, value)) walk(value, 0);
    return 0;
}
