/*
 * Appends drawing events to an in-memory list while recording is enabled and answers queries by
 * scanning it in order; switching recording off keeps what is already there.
 */
#include "engine/render/draw_log.h"

namespace eng {

void DrawLog::add(Kind kind, const std::string& name, int x, int y, int w, int h) {
    if (!m_enabled) return;
    m_entries.push_back(Entry{kind, name, {x, y, w, h}});
}

std::vector<std::string> DrawLog::names(Kind kind) const {
    std::vector<std::string> out;
    for (const Entry& e : m_entries)
        if (e.kind == kind) out.push_back(e.name);
    return out;
}

int DrawLog::count(Kind kind) const {
    int n = 0;
    for (const Entry& e : m_entries) n += e.kind == kind;
    return n;
}

}  // namespace eng
