/*
 * Holds the one installed context in a global pointer that is not owned, so whoever installs a
 * context must clear it before destroying it.
 */
#include "engine/scene/scene_context.h"

#include <cstdlib>

#include "engine/base/diagnostics.h"

namespace eng {

namespace {
SceneContext* g_context = nullptr;
}

SceneContext::~SceneContext() = default;

SceneContext& SceneContext::current() {
    if (!g_context) {
        logLine("[scene] A node was used with no engine built.");
        assertBox(__FILE__, __func__, __LINE__);
        // Returning would mean dereferencing a null pointer, so the program ends here even if the
        // assertion box returns.
        std::abort();
    }
    return *g_context;
}

bool SceneContext::installed() { return g_context != nullptr; }

void SceneContext::install(SceneContext* context) { g_context = context; }

}  // namespace eng
