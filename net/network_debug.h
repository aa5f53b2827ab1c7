// Recorder of the network traffic: the ids received on the current
// connection, the bytes sent (bodies) and received (whole frames), and the box
// the receive loop shows when it cannot handle a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNetworkDebug {
public:
    static CNetworkDebug* Shared();
    static void Purge();

    void ClearRevcMsgID() { m_received.clear(); }
    void AddRevcMsgID(int id) { m_received.push_back(id); }
    const std::vector<int>& RevcMsgIDs() const { return m_received; }

    // Box "Network RecvMessage Failed!": the reason, the id, the sizes and the
    // last five received ids (newest first, -1 where there are fewer).
    void ShowRecvMsgError(int id, const char* reason, int size, int maxSize);
    // The box text ShowRecvMsgError would show.
    std::string FormatRecvMsgError(int id, const char* reason, int size, int maxSize) const;

    void AddMsgLog(bool /*received*/, int /*id*/, int /*size*/) {}
    void ExportMsgLog() {}

    // Counted in 64 bits; never reset while the process runs.
    void AddSendBytes(std::int64_t n) { m_sent += n; }
    void AddRecvBytes(std::int64_t n) { m_recv += n; }
    std::int64_t SendBytes() const { return m_sent; }
    std::int64_t RecvBytes() const { return m_recv; }

private:
    std::vector<int> m_received;
    std::int64_t m_sent = 0;
    std::int64_t m_recv = 0;
};
