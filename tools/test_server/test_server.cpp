#include "tools/test_server/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "net/catalogue.h"
#include "net/codec.h"
#include "net/frame.h"
#include "net/packet.h"

namespace testserver {
namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

// Hex byte tokens ("00 06 00 01"); false on anything else or none.
bool hexBytes(std::istringstream& in, std::string& out) {
    std::string tok;
    out.clear();
    while (in >> tok) {
        long long v;
        if (tok.size() != 2 || !parseInt("0x" + tok, v)) return false;
        out.push_back(static_cast<char>(v));
    }
    return !out.empty();
}

std::vector<Field> readFields(std::istringstream& in) {
    std::vector<Field> out;
    std::string tok;
    while (in >> tok) {
        const auto eq = tok.find('=');
        out.push_back(eq == std::string::npos ? Field{tok, ""} : Field{tok.substr(0, eq), tok.substr(eq + 1)});
    }
    return out;
}

bool validServerId(int id) {
    const net::CatalogueEntry* e = net::catalogueEntry(id);
    return e && e->direction == net::Direction::SERVER_TO_CLIENT;
}

// Writes all bytes (blocking socket); false when the peer is gone.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool parseScenario(const std::string& text, Scenario& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "scenario line " + std::to_string(number) + ": " + why + ": '" + line + "'";
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        const auto hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word;
        if (!(in >> word)) continue;
        long long a = 0, b = 0;
        std::string s1, s2;
        if (word == "port") {
            if (!(in >> s1) || !parseInt(s1, a) || a < 0 || a > 65535) return fail("port must be 0 to 65535");
            out.port = static_cast<int>(a);
        } else if (word == "limit") {
            if (!(in >> s1 >> s2) || !parseInt(s2, a) || a <= 0 || a > 3600000) return fail("limit needs a positive value");
            if (s1 == "time") out.limitSeconds = static_cast<int>(a > 600 ? 600 : a);
            else if (s1 == "requests") out.limitRequests = static_cast<int>(a);
            else if (s1 == "connections") out.limitConnections = static_cast<int>(a);
            else return fail("unknown limit");
        } else if (word == "on") {
            Reply r;
            if (!(in >> s1) || !parseInt(s1, a)) return fail("on needs a request id");
            r.request = static_cast<int>(a);
            const net::CatalogueEntry* e = net::catalogueEntry(r.request);
            if (!e || e->direction != net::Direction::CLIENT_TO_SERVER) return fail("not a request id");
            if (!(in >> s2)) return fail("on needs reply, raw or silence");
            if (s2 == "silence") {
                r.silence = true;
            } else if (s2 == "raw") {
                if (!hexBytes(in, r.raw)) return fail("raw needs hex bytes");
            } else if (s2 == "reply") {
                std::string idText;
                if (!(in >> idText) || !parseInt(idText, b) || !validServerId(static_cast<int>(b)))
                    return fail("reply needs a server message id");
                r.id = static_cast<int>(b);
                r.fields = readFields(in);
                auto probe = net::newPacket(r.id);
                for (const Field& f : r.fields)
                    if (!setField(*probe, f.name, f.value)) return fail("bad field " + f.name);
            } else {
                return fail("on needs reply, raw or silence");
            }
            out.replies.push_back(std::move(r));
        } else if (word == "push") {
            Push p;
            if (!(in >> s1 >> s2) || !parseInt(s1, a) || a < 0 || !parseInt(s2, b) || !validServerId(static_cast<int>(b)))
                return fail("push needs a delay and a server message id");
            p.delayMs = static_cast<int>(a);
            p.id = static_cast<int>(b);
            p.fields = readFields(in);
            auto probe = net::newPacket(p.id);
            for (const Field& f : p.fields)
                if (!setField(*probe, f.name, f.value)) return fail("bad field " + f.name);
            out.pushes.push_back(std::move(p));
        } else if (word == "raw") {
            std::string bytes;
            if (!hexBytes(in, bytes)) return fail("raw needs hex bytes");
            out.rawOnConnect += bytes;
        } else if (word == "expect") {
            while (in >> s1) {
                if (!parseInt(s1, a)) return fail("expect needs ids");
                out.expect.push_back(static_cast<int>(a));
            }
        } else if (word == "fault") {
            if (!(in >> s1)) return fail("fault needs a kind");
            if (s1 == "stop_reading" || s1 == "split" || s1 == "coalesce" || s1 == "delay" || s1 == "close_after" ||
                s1 == "reset_after" || s1 == "rcvbuf") {
                if (!(in >> s2) || !parseInt(s2, a) || a < 0 || a > 10000000) return fail("fault needs a value");
            } else {
                return fail("unknown fault");
            }
            const int v = static_cast<int>(a);
            if (s1 == "split") out.split = v;
            else if (s1 == "coalesce") out.coalesce = v;
            else if (s1 == "delay") out.delayMs = v;
            else if (s1 == "close_after") out.closeAfter = v;
            else if (s1 == "reset_after") out.resetAfter = v;
            else if (s1 == "stop_reading") out.stopReadingMs = v;
            else out.rcvbuf = v;
        } else {
            return fail("unknown directive");
        }
    }
    return true;
}

bool setField(PacketInterface& message, const std::string& name, const std::string& value) {
    const net::RecordDesc& d = message.body_desc();
    for (std::size_t i = 0; i < d.count; ++i) {
        const net::FieldRow& r = d.rows[i];
        if (name != r.name) continue;
        auto* f = static_cast<std::uint8_t*>(message.body_ptr()) + r.offset;
        long long v = 0;
        switch (r.type) {
        case net::FieldType::TEXT:
            if (value.size() > xstring::kMaxLength) return false;
            reinterpret_cast<xstring*>(f)->copy_from(value.c_str());
            return true;
        case net::FieldType::SESSION: {
            const auto colon = value.find(':');
            long long key = 0;
            if (colon == std::string::npos || !parseInt(value.substr(0, colon), v) || !parseInt(value.substr(colon + 1), key))
                return false;
            auto* s = reinterpret_cast<XNetProto::session_t*>(f);
            s->user_id = v;
            s->session_key = static_cast<std::int32_t>(key);
            return true;
        }
        case net::FieldType::I8: if (!parseInt(value, v)) return false; { std::int8_t x = static_cast<std::int8_t>(v); std::memcpy(f, &x, 1); } return true;
        case net::FieldType::U8: if (!parseInt(value, v)) return false; { std::uint8_t x = static_cast<std::uint8_t>(v); std::memcpy(f, &x, 1); } return true;
        case net::FieldType::I16: if (!parseInt(value, v)) return false; { std::int16_t x = static_cast<std::int16_t>(v); std::memcpy(f, &x, 2); } return true;
        case net::FieldType::U16: if (!parseInt(value, v)) return false; { std::uint16_t x = static_cast<std::uint16_t>(v); std::memcpy(f, &x, 2); } return true;
        case net::FieldType::I32: if (!parseInt(value, v)) return false; { std::int32_t x = static_cast<std::int32_t>(v); std::memcpy(f, &x, 4); } return true;
        case net::FieldType::U32: if (!parseInt(value, v)) return false; { std::uint32_t x = static_cast<std::uint32_t>(v); std::memcpy(f, &x, 4); } return true;
        case net::FieldType::I64: if (!parseInt(value, v)) return false; std::memcpy(f, &v, 8); return true;
        default: return false;  // lists and records are not set from the scenario
        }
    }
    return false;
}

TestGameServer::TestGameServer(Scenario scenario) : m_scenario(std::move(scenario)) {}

TestGameServer::~TestGameServer() {
    stop();
    if (m_listen >= 0) ::close(m_listen);
}

bool TestGameServer::start(std::string& error) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (m_scenario.rcvbuf > 0) ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m_scenario.rcvbuf, sizeof m_scenario.rcvbuf);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<std::uint16_t>(m_scenario.port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_listen, 8) != 0) {
        error = std::string("bind 127.0.0.1: ") + std::strerror(errno);
        return false;
    }
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void TestGameServer::run() { serve(); }

void TestGameServer::stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void TestGameServer::wait() {
    if (m_thread.joinable()) m_thread.join();
}

std::vector<Received> TestGameServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> TestGameServer::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

bool TestGameServer::waitForRequests(std::size_t n, int timeoutMs) const {
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_requests.size() >= n) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

bool TestGameServer::waitForConnections(int n, int timeoutMs) const {
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        if (m_connections.load() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void TestGameServer::note(const std::string& problem) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_problems.push_back(problem);
}

void TestGameServer::serve() {
    const auto start = Clock::now();
    while (!m_stop && msSince(start) < m_scenario.limitSeconds * 1000 &&
           m_connections.load() < m_scenario.limitConnections) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (static_cast<int>(m_requests.size()) >= m_scenario.limitRequests) break;
        }
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies go out as written, like a game server's.
        const int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        serveClient(fd);
        ++m_connections;
    }
}

void TestGameServer::serveClient(int fd) {
    const auto opened = Clock::now();
    const auto serverStart = opened;
    std::string in;
    struct Out {
        int dueMs;
        std::string bytes;
    };
    std::vector<Out> queue;
    std::vector<bool> pushed(m_scenario.pushes.size(), false);
    std::size_t expectAt = 0;
    int framesSent = 0;
    std::string held;  // frames waiting to be coalesced
    int heldFrames = 0;
    bool open = true;

    if (!m_scenario.rawOnConnect.empty()) queue.push_back({0, m_scenario.rawOnConnect});

    auto frameOf = [](int id, const std::vector<Field>& fields) {
        auto m = net::newPacket(id);
        for (const Field& f : fields) setField(*m, f.name, f.value);
        std::string out;
        net::encodeFrame(*m, out);
        return out;
    };
    auto endWithReset = [&] {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        open = false;
    };
    auto writeFrame = [&](const std::string& bytes) {
        if (m_scenario.resetAfter >= 0 && framesSent >= m_scenario.resetAfter) {
            endWithReset();
            return;
        }
        if (m_scenario.split > 0) {
            for (std::size_t at = 0; at < bytes.size() && open; at += static_cast<std::size_t>(m_scenario.split)) {
                if (!writeAll(fd, bytes.substr(at, static_cast<std::size_t>(m_scenario.split)))) open = false;
                // Pieces far enough apart to arrive in separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        } else if (m_scenario.coalesce > 1) {
            held += bytes;
            if (++heldFrames >= m_scenario.coalesce) {
                if (!writeAll(fd, held)) open = false;
                held.clear();
                heldFrames = 0;
            }
        } else if (!writeAll(fd, bytes)) {
            open = false;
        }
        ++framesSent;
        if (m_scenario.closeAfter >= 0 && framesSent >= m_scenario.closeAfter) open = false;
    };
    if (m_scenario.resetAfter == 0 && m_scenario.replies.empty() && m_scenario.pushes.empty()) endWithReset();

    while (open && !m_stop && msSince(serverStart) < m_scenario.limitSeconds * 1000) {
        const int now = msSince(opened);
        for (std::size_t i = 0; i < m_scenario.pushes.size(); ++i) {
            if (!pushed[i] && now >= m_scenario.pushes[i].delayMs) {
                pushed[i] = true;
                queue.push_back({now, frameOf(m_scenario.pushes[i].id, m_scenario.pushes[i].fields)});
            }
        }
        for (std::size_t i = 0; i < queue.size() && open;) {
            if (queue[i].dueMs <= now) {
                writeFrame(queue[i].bytes);
                queue.erase(queue.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        if (!open) break;
        const bool reading = now >= m_scenario.stopReadingMs;
        pollfd p{fd, static_cast<short>(reading ? POLLIN : 0), 0};
        const int ready = ::poll(&p, 1, 5);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0 || !reading) continue;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        while (in.size() >= net::kFrameHeaderSize) {
            const net::FrameHeader h = net::readHeader(reinterpret_cast<const std::uint8_t*>(in.data()));
            if (h.total < net::kFrameHeaderSize || h.total > (1u << 20)) {
                note("bad frame length " + std::to_string(h.total));
                open = false;
                break;
            }
            if (in.size() < h.total) break;
            const std::string body = in.substr(net::kFrameHeaderSize, h.total - net::kFrameHeaderSize);
            in.erase(0, h.total);
            const net::CatalogueEntry* e = net::catalogueEntry(h.id);
            if (!e || e->direction != net::Direction::CLIENT_TO_SERVER) {
                note("not a request: id " + std::to_string(h.id));
                continue;
            }
            auto m = net::newPacket(h.id);
            net::SpanSource src(body.data(), body.size());
            const int taken = net::decodeBody(m->body_desc(), m->body_ptr(), src);
            if (taken != static_cast<int>(body.size()) || m->get_size() != static_cast<int>(body.size()))
                note(std::string("body does not decode: ") + e->name);
            Received r{h.id, e->name, body, ""};
            net::describeBody(m->body_desc(), m->body_ptr(), r.fields);
            bool limitReached = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(r);
                limitReached = static_cast<int>(m_requests.size()) >= m_scenario.limitRequests;
            }
            if (!m_scenario.expect.empty()) {
                if (expectAt >= m_scenario.expect.size() || m_scenario.expect[expectAt] != h.id)
                    note("unexpected request " + std::to_string(h.id) + " at position " + std::to_string(expectAt));
                ++expectAt;
            }
            for (const Reply& rule : m_scenario.replies) {
                if (rule.request != h.id || rule.silence) continue;
                queue.push_back({msSince(opened) + m_scenario.delayMs, rule.id >= 0 ? frameOf(rule.id, rule.fields) : rule.raw});
            }
            // The request limit holds within a connection too: a client that
            // keeps sending cannot keep the server going.
            if (limitReached) {
                open = false;
                break;
            }
        }
    }
    if (!held.empty() && open) writeAll(fd, held);
    ::close(fd);
}

}  // namespace testserver
