// Starts tools/http_peer.py on 127.0.0.1 for one test and stops it after.
#pragma once

#include <string>
#include <vector>
#include <sys/types.h>

class HttpPeer {
public:
    // `root` is served under /files/; `gameKey` checks lost-order signatures.
    // With `tlsCert` and `tlsKey` (PEM files) it speaks HTTPS.
    explicit HttpPeer(const std::string& root = "", const std::string& gameKey = "", double lifetime = 90,
                      const std::string& tlsCert = "", const std::string& tlsKey = "");
    ~HttpPeer();
    HttpPeer(const HttpPeer&) = delete;
    HttpPeer& operator=(const HttpPeer&) = delete;

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    std::string url(const std::string& path) const;
    // The paths with queries the peer was asked for, in order.
    std::vector<std::string> requests() const;

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
    std::string m_log;
    std::string m_scheme = "http";
};

// A port on 127.0.0.1 nothing listens on (bound, then closed).
int ClosedLoopbackPort();

// A fresh empty folder under the system's temporary folder, with a trailing "/".
std::string MakeTempFolder();
