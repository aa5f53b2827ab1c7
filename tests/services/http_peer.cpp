/*
 * Runs the Python HTTP peer as a child process joined by two pipes. The peer reports its port on
 * its standard output, and the parent holds the peer's standard input open for as long as it
 * should live. A failed start leaves the port at 0, which ok() reports. Helpers beside it supply
 * temporary folders, removed at normal program exit, and a port with no listener.
 */
#include "http_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

HttpPeer::HttpPeer(const std::string& root, const std::string& gameKey, double lifetime, const std::string& tlsCert,
                   const std::string& tlsKey) {
    if (!tlsCert.empty()) m_scheme = "https";
    m_log = MakeTempFolder() + "requests.log";
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    const std::string script = std::string(GAME_SOURCE_DIR) + "/tools/http_peer.py";
    const std::string life = std::to_string(lifetime);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execlp("python3", "python3", script.c_str(), "--root", root.c_str(), "--log", m_log.c_str(), "--game-key",
               gameKey.c_str(), "--lifetime", life.c_str(), "--tls-cert", tlsCert.c_str(), "--tls-key", tlsKey.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when python3 cannot be started. The pipe then closes without a PORT line.
        _exit(127);
    }
    close(in[0]);
    // The parent must give up its copy of the write end, or the read below would wait forever if
    // the peer died silently.
    close(out[1]);
    m_stdin = in[1];
    if (m_pid < 0) {
        close(out[0]);
        return;
    }
    FILE* f = fdopen(out[0], "r");
    char line[64] = {0};
    // Blocks until the peer prints a line or exits.
    if (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "PORT %d", &m_port);
    if (f) std::fclose(f);
}

HttpPeer::~HttpPeer() {
    if (m_stdin >= 0) close(m_stdin);  // the peer stops when its input closes
    if (m_pid > 0) {
        // Waits up to 100 times 20 ms, about 2 seconds, before killing. The waitpid calls also
        // keep a finished peer from staying behind as a zombie.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

std::string HttpPeer::url(const std::string& path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> HttpPeer::requests() const {
    std::vector<std::string> lines;
    std::ifstream f(m_log);
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
}

int ClosedLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, which getsockname then reads back.
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

namespace {
// The folders made by this test program, removed when it ends.
std::vector<std::string>& madeFolders() {
    static std::vector<std::string> folders;
    return folders;
}
void removeMadeFolders() {
    for (const std::string& f : madeFolders()) {
        const std::string cmd = "rm -rf '" + f + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", f.c_str());
    }
}
}  // namespace

std::string MakeTempFolder() {
    // mkdtemp writes the final name into this array, so it cannot be a constant string.
    char name[] = "/tmp/services_http_XXXXXX";
    char* dir = mkdtemp(name);
    if (!dir) return std::string();
    // Registered after the list was first used, so the handler runs before the list is destroyed.
    if (madeFolders().empty()) std::atexit(removeMadeFolders);
    madeFolders().push_back(dir);
    return std::string(dir) + "/";
}
