// The bounded JSON parse over any bytes: never throws, never recurses past
// its bound, and a document it accepts is within the bound.
#include <cstdint>
#include <cstdlib>

#include "engine/data/json_text.h"

namespace {

int depthOf(const Json::Value& v) {
    if (!v.isArray() && !v.isObject()) return 0;
    int deepest = 0;
    for (const Json::Value& child : v) {
        const int d = depthOf(child);
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const eng::JsonBounds bounds{1 << 16, 16};
    Json::Value v;
    std::string why;
    const eng::Result r = eng::parseJson(reinterpret_cast<const char*>(data), size, v, &why, bounds);
    if (r == eng::Result::OK && depthOf(v) > bounds.maxDepth) std::abort();
    if (r != eng::Result::OK && (why.empty() || !v.isNull())) std::abort();
    return 0;
}
