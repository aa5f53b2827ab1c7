// A small game server for tests and script development, on 127.0.0.1 only.
//
// It speaks the game's frames through the same message list as the client,
// and answers from a scenario: reply rules per request id, pushes after the
// connection opens, an expected request sequence, and fault knobs (split or
// coalesced frames, delays, silence, close, reset, raw malformed bytes, not
// reading). It serves one connection at a time and stops by itself after
// its time, request and connection limits, whichever comes first.
//
// Scenario text, one directive a line ("#" starts a comment):
//   port 0                     listen port (0: any free port)
//   limit time 20              stop after 20 seconds
//   limit requests 500         stop after 500 requests
//   limit connections 8        stop after the 8th connection ends
//   on 55 reply 56 result=0 mail_type=2       answer request 55 with 56
//   on 129 silence             never answer 129
//   on 8 raw 00 06 00 01 ...   answer with raw bytes
//   on 17 reply 18 result=0 then 18 result=0 item_kind=1
//                              answer with two frames (`then` adds one)
//   on 17 after 40 reply ...   send the rule's frames 40 ms after the request
//   on 115 frames rec.bin      answer each request 115 with the next frame of
//                              a file of recorded frames (game_battle
//                              --record); once they are used up, nothing
//   on 112 reply 113 result=0 then frames rec.bin
//                              a reply's `then` may also send the next frame
//                              of such a file; rules naming one file share
//                              the place reached in it
//   Several rules of one request id are taken in turn, one per request
//   (over the server's life), the last one repeating.
//   push 50 2 error_code=3     50 ms after the connection opens, send id 2
//   raw 00 06 00 01 00 05 ...  bytes sent as soon as a connection opens
//   expect 6 14 55             the requests the client must send, in order
//   fault split 5              write every frame in pieces of 5 bytes
//   fault coalesce 3           write every 3 frames in one write
//   fault delay 30             delay every reply by 30 ms
//   fault close_after 1        close (FIN) after sending that many frames
//   fault reset_after 0        reset (RST) after that many frames
//   fault stop_reading 200     read nothing for the first 200 ms
//   fault rcvbuf 4096          small receive buffer on accepted sockets
//   fault close_after 5 first 1
//                              any fault but rcvbuf, on the first N
//                              connections only (later ones are served
//                              without it, so a reconnect can succeed)
// Field values: integers, texts (bare, or quoted when they hold spaces or
// separators), a session as "user_id:session_key", and lists and records as
// the REQ lines print them: items=[{item_key=65537, count=2,
// info_values=[0, 0]}], groups=[{slot=0, name="deck", items=[5, 5, 7]}].
#pragma once

#include <atomic>
#include <functional>
#include <chrono>
#include <map>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PacketInterface;

namespace testserver {

struct Field {
    std::string name;
    std::string value;
};

// The frames of a recorded file with the place reached in them; every rule
// that names the same file shares one place.
struct Recorded {
    std::vector<std::string> frames;  // whole frames, in order
    std::size_t next = 0;             // the connection thread's place in them
};

struct Frame {
    int id = -1;
    std::vector<Field> fields;
    std::shared_ptr<Recorded> recorded;  // `then frames FILE`: the file's next frame instead
};

struct Reply {
    int request = -1;
    bool silence = false;
    int id = -1;  // message to send, or -1 for raw bytes
    std::vector<Field> fields;
    std::string raw;
    std::vector<Frame> more;  // frames added with `then`
    int afterMs = 0;
    std::shared_ptr<Recorded> recorded;  // `frames FILE`
};

struct Push {
    int delayMs = 0;
    int id = -1;
    std::vector<Field> fields;
};

// The fault knobs of one connection (0 or -1: off).
struct Faults {
    int split = 0;
    int coalesce = 0;
    int delayMs = 0;
    int closeAfter = -1;
    int resetAfter = -1;
    int stopReadingMs = 0;
};

struct Scenario {
    int port = 0;
    int limitSeconds = 20;
    int limitRequests = 1000;
    int limitConnections = 16;
    std::vector<Reply> replies;
    std::vector<Push> pushes;
    std::string rawOnConnect;
    std::vector<int> expect;
    Faults faults;
    // Per fault kind (a Faults member), the number of connections it hits;
    // absent: every one.
    std::map<std::string, int> faultFirst;
    int rcvbuf = 0;

    // The faults that apply to the connection with this 0-based index.
    Faults faultsFor(int connection) const;
};

// Parses scenario text; false with a message naming the line on errors.
bool parseScenario(const std::string& text, Scenario& out, std::string& error);

// Sets a body field of a message by name; false when there is no such
// field or the value does not fit it.
bool setField(PacketInterface& message, const std::string& name, const std::string& value);

struct Received {
    int id;
    std::string name;
    std::string body;    // raw body bytes
    std::string fields;  // decoded fields (session keys hidden)
};

// "REQ id name {fields}", as the tool prints each request.
std::string requestLine(const Received& r);

class TestGameServer {
public:
    explicit TestGameServer(Scenario scenario);
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    // Binds 127.0.0.1 and starts serving on a thread; false with a message.
    bool start(std::string& error);
    // Serves on the calling thread until a limit is reached (the tool's main).
    void run();
    // Stops at once and joins the serving thread.
    void stop();
    // Joins the serving thread once the scenario's limits end it.
    void wait();
    int port() const { return m_port; }

    std::vector<Received> requests() const;
    // Frames the client sent that could not be decoded, and requests that
    // broke the expected sequence.
    std::vector<std::string> problems() const;
    int connections() const { return m_connections.load(); }
    // True once serving ended (a limit, or stop()).
    bool finished() const { return m_finished.load(); }
    // Called on the serving thread with each "REQ", "REPLY" and "PROBLEM"
    // line as it happens (set before start()). Replies name their message
    // and size only: their fields may carry session texts.
    void setLineListener(std::function<void(const std::string&)> listener) { m_listener = std::move(listener); }
    // Waits (bounded) until at least n requests arrived.
    bool waitForRequests(std::size_t n, int timeoutMs) const;
    bool waitForConnections(int n, int timeoutMs) const;

private:
    void serve();
    void serveClient(int fd, std::chrono::steady_clock::time_point serverStart);
    void note(const std::string& problem);

    Scenario m_scenario;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_finished{false};
    std::function<void(const std::string&)> m_listener;
    mutable std::mutex m_mutex;
    std::vector<Received> m_requests;
    std::vector<std::string> m_problems;
    std::map<int, std::size_t> m_turns;  // next rule per request id
};

}  // namespace testserver
