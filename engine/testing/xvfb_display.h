// A virtual X display for one test or benchmark process: Xvfb on the first
// free display number (it picks and reports it), no TCP, 24-bit colour.
// DISPLAY points at it while it lives.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class XvfbDisplay {
public:
    XvfbDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: an X server resets when its last client leaves, and
            // drops every connection it has taken by then. The readiness
            // probe below is such a client; a window opened at once after
            // it could land in the reset and be turned away ("x11 not
            // available").
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                   "1280x800x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // The number comes as the server starts listening; on a loaded
        // machine a client may still be turned away for a moment.
        if (!number.empty() && accepts("/tmp/.X11-unix/X" + number)) {
            m_display = ":" + number;
            setenv("DISPLAY", m_display.c_str(), 1);
        }
    }
    // An X server that takes SIGTERM just before it goes to sleep waits out
    // its poll timeout (ten minutes) before it acts on it; another signal
    // wakes it. So the signal is sent again until the server is gone, and a
    // server still there after a second is killed.
    ~XvfbDisplay() {
        if (m_pid <= 0) return;
        for (int round = 0; round < 100; ++round) {
            kill(m_pid, SIGTERM);
            for (int i = 0; i < 10; ++i) {
                if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
                usleep(1000);
            }
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& display() const { return m_display; }

private:
    static bool accepts(const std::string& socketPath) {
        for (int i = 0; i < 500; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
            const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            if (fd >= 0) close(fd);
            if (ok) return true;
            usleep(10000);
        }
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
};
