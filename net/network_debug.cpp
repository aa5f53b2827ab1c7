/*
 * Creates the traffic recorder on first use and turns its list of received ids into the text of
 * the error box, so a failed receive shows what came just before it.
 */
#include "net/network_debug.h"

#include <cstdio>

#include "engine/base/diagnostics.h"

namespace {
CNetworkDebug* g_shared = nullptr;
}

CNetworkDebug* CNetworkDebug::Shared() {
    if (!g_shared) g_shared = new CNetworkDebug();
    return g_shared;
}

void CNetworkDebug::Purge() {
    delete g_shared;
    g_shared = nullptr;
}

std::string CNetworkDebug::FormatRecvMsgError(int id, const char* reason, int size, int maxSize) const {
    int last[5] = {-1, -1, -1, -1, -1};
    const std::size_t n = m_received.size();
    // Walks back from the newest id: after 7, 9 and 12 the slots hold 12, 9, 7, -1, -1.
    for (std::size_t i = 0; i < 5 && i < n; ++i) last[i] = m_received[n - 1 - i];
    char text[256];
    std::snprintf(text, sizeof text, "%s, RecvMsgID = %d, Size = %d, MaxSize = %d,  Last MsgID = %d, %d, %d, %d, %d",
                  reason ? reason : "", id, size, maxSize, last[0], last[1], last[2], last[3], last[4]);
    return text;
}

void CNetworkDebug::ShowRecvMsgError(int id, const char* reason, int size, int maxSize) {
    eng::messageBox(FormatRecvMsgError(id, reason, size, maxSize), "Network RecvMessage Failed!");
}
