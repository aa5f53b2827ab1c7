/*
 * Plays a scripted game server on the loopback address. parseScenario turns the text into a
 * Scenario and tries each field value on a scratch packet, so mistakes surface with their line
 * number before anything is served. start() opens the socket and runs serve() on a thread, which
 * takes one client at a time; serveClient cuts the incoming bytes into frames, records each
 * request, queues the replies with a due time and writes them through the scenario's faults.
 * Requests and problems are shared with the caller's thread under m_mutex, and m_stop ends the
 * loops between short polls.
 */
#include "tools/test_server/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <algorithm>

#include "net/catalogue.h"
#include "net/codec.h"
#include "net/frame.h"
#include "net/packet.h"

namespace testserver {
namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot stretch or cut a limit.
int msSince(Clock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal: "12", "0x0C" and "014" all give 12.
// The whole string must be a number. errno is cleared first because strtoll sets it on overflow
// but does not reset it on success. On false, out may have been changed.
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
        // Each token must be exactly two characters; the prefix makes parseInt read it as
        // hexadecimal, so "10" is 16. "6" alone is refused.
        if (tok.size() != 2 || !parseInt("0x" + tok, v)) return false;
        out.push_back(static_cast<char>(v));
    }
    return !out.empty();
}

// Splits the rest of a line into tokens at spaces outside brackets, braces
// and quotes, so a list or record value stays one token.
std::vector<std::string> tokens(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    bool quoted = false;
    // For example, id=5 items=[1, 2] name="a b" gives three tokens. Brackets and quotes stay in
    // the token, since parseValue needs them later to tell the kinds apart.
    for (char c : rest) {
        if (quoted) {
            cur += c;
            if (c == '"') quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        // The depth is already updated for this character, but a closing bracket is no space and
        // so is still added to its own token.
        if (depth == 0 && (c == ' ' || c == '\t')) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// Splits at the first '=' only, so a record value keeps its own: pos={x=1} gives the name pos and
// the value {x=1}. A token without '=' becomes a name with an empty value.
Field fieldOf(const std::string& tok) {
    const auto eq = tok.find('=');
    return eq == std::string::npos ? Field{tok, ""} : Field{tok.substr(0, eq), tok.substr(eq + 1)};
}

std::vector<Field> readFields(std::istringstream& in) {
    std::vector<Field> out;
    for (const std::string& tok : tokens(in)) out.push_back(fieldOf(tok));
    return out;
}

// A parsed field value: a scalar or text, a list, or a record of named
// values.
struct Value {
    // SCALAR and TEXT use text, LIST uses items and RECORD uses fields. TEXT means the value was
    // quoted, and the number fields refuse it; a bare SCALAR can serve as a number or a text.
    enum Kind { SCALAR, TEXT, LIST, RECORD } kind = SCALAR;
    std::string text;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> fields;
};

void skipSpace(const std::string& s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
}

// Recursive descent starting at s[i]. On success i stands just past the value, and the caller
// checks what follows; on failure i and v are left half done. For example, [1,{a=2}] becomes a
// list of the scalar 1 and a record with one field.
bool parseValue(const std::string& s, std::size_t& i, Value& v, int depth) {
    // The outermost value has depth 0, so 17 levels are accepted. The bound keeps a long run of
    // opening brackets from using up the stack.
    if (depth > 16) return false;
    skipSpace(s, i);
    if (i < s.size() && s[i] == '[') {
        v.kind = Value::LIST;
        ++i;
        skipSpace(s, i);
        // The empty list is handled apart because the loop below expects an item after each
        // bracket or comma.
        if (i < s.size() && s[i] == ']') return ++i, true;
        for (;;) {
            Value item;
            if (!parseValue(s, i, item, depth + 1)) return false;
            v.items.push_back(std::move(item));
            skipSpace(s, i);
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == ']') return ++i, true;
            return false;
        }
    }
    if (i < s.size() && s[i] == '{') {
        v.kind = Value::RECORD;
        ++i;
        skipSpace(s, i);
        if (i < s.size() && s[i] == '}') return ++i, true;
        for (;;) {
            skipSpace(s, i);
            // The name is everything up to the next '='. With its spaces trimmed, { a = 1 } and
            // {a=1} give the same record.
            const std::size_t eq = s.find('=', i);
            if (eq == std::string::npos) return false;
            std::string name = s.substr(i, eq - i);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            i = eq + 1;
            Value item;
            if (name.empty() || !parseValue(s, i, item, depth + 1)) return false;
            v.fields.emplace_back(name, std::move(item));
            skipSpace(s, i);
            if (i < s.size() && s[i] == ',') {
                ++i;
                continue;
            }
            if (i < s.size() && s[i] == '}') return ++i, true;
            return false;
        }
    }
    if (i < s.size() && s[i] == '"') {
        // There are no escapes: the next quote ends the text, so a text cannot hold a quote
        // itself.
        const std::size_t end = s.find('"', i + 1);
        if (end == std::string::npos) return false;
        v.kind = Value::TEXT;
        v.text = s.substr(i + 1, end - i - 1);
        i = end + 1;
        return true;
    }
    // A bare value runs to the next separator; at the top it takes the rest
    // (old scenarios write bare texts).
    const std::size_t start = i;
    while (i < s.size() && (depth == 0 || (s[i] != ',' && s[i] != ']' && s[i] != '}'))) ++i;
    v.kind = Value::SCALAR;
    v.text = s.substr(start, i - start);
    while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
    return true;
}

// Declared ahead because applyRecord and applyValue call each other for nested records.
bool applyValue(net::FieldType type, net::DescFn sub, const net::FieldRow* listRow, void* f, const Value& v);

// Sets the named fields in the order written, so a name given twice keeps its last value and a
// field not named keeps what the body held. An unknown name refuses the record, but the fields
// before it are already written by then.
bool applyRecord(const net::RecordDesc& d, void* body, const Value& v) {
    if (v.kind != Value::RECORD) return false;
    for (const auto& [name, item] : v.fields) {
        bool found = false;
        for (std::size_t k = 0; k < d.count && !found; ++k) {
            const net::FieldRow& r = d.rows[k];
            if (name != r.name) continue;
            found = true;
            if (!applyValue(r.type, r.sub, &r, static_cast<std::uint8_t*>(body) + r.offset, item)) return false;
        }
        if (!found) return false;
    }
    return true;
}

// The field's address is a plain byte offset into a body, and memcpy writes there without asking
// for alignment. A quoted number is refused. The cast wraps into T, so -1 in a U16 field stores
// 65535.
template <class T>
bool putInt(void* f, const Value& v) {
    long long x = 0;
    if (v.kind != Value::SCALAR || !parseInt(v.text, x)) return false;
    const T t = static_cast<T>(x);
    std::memcpy(f, &t, sizeof t);
    return true;
}

// Writes v into the storage at f as the field type asks. sub gives the layout of a record, listRow
// the layout of a list. List items are passed a null listRow, so a list directly inside a list is
// refused, while a list within a record within a list works, because applyRecord passes the row
// again.
bool applyValue(net::FieldType type, net::DescFn sub, const net::FieldRow* listRow, void* f, const Value& v) {
    switch (type) {
        case net::FieldType::TEXT:
            if (v.kind != Value::SCALAR && v.kind != Value::TEXT) return false;
            // A text that is too long is refused rather than cut, so the scenario's author hears
            // of it.
            if (v.text.size() > xstring::kMaxLength) return false;
            static_cast<xstring*>(f)->copy_from(v.text.c_str());
            return true;
        case net::FieldType::SESSION: {
            // Two spellings are taken: 7:99, or {user_id=7, session_key=99}. In the record form a
            // part left out stays 0. The field is written only after all parts have parsed.
            auto* s = static_cast<XNetProto::session_t*>(f);
            long long id = 0, key = 0;
            if (v.kind == Value::SCALAR) {
                const auto colon = v.text.find(':');
                if (colon == std::string::npos || !parseInt(v.text.substr(0, colon), id) ||
                    !parseInt(v.text.substr(colon + 1), key))
                    return false;
            } else if (v.kind == Value::RECORD) {
                for (const auto& [name, item] : v.fields) {
                    if (item.kind != Value::SCALAR) return false;
                    // Moves on only when the name fits and its number parses; a wrong name and a
                    // bad number both fall through to the refusal.
                    if (name == "user_id" && parseInt(item.text, id)) continue;
                    if (name == "session_key" && parseInt(item.text, key)) continue;
                    return false;
                }
            } else {
                return false;
            }
            s->user_id = id;
            s->session_key = static_cast<std::int32_t>(key);
            return true;
        }
        case net::FieldType::RECORD: return applyRecord(sub(), f, v);
        case net::FieldType::LIST: {
            // The capacity is checked before any item is written, since the items live in a fixed
            // array inside the body and one too many would run over what follows.
            if (!listRow || v.kind != Value::LIST || v.items.size() > listRow->capacity) return false;
            for (std::size_t k = 0; k < v.items.size(); ++k) {
                // Items lie at a fixed distance from each other: with items_offset 4 and stride
                // 12, item 2 starts 4 + 2 * 12 = 28 bytes into the field.
                void* item = static_cast<std::uint8_t*>(f) + listRow->items_offset + k * listRow->stride;
                if (!applyValue(listRow->item_type, listRow->sub, nullptr, item, v.items[k])) return false;
            }
            // The 16-bit count sits at the very start of the list's storage and is written after
            // the items, so a refused item leaves the old count in place.
            const std::uint16_t n = static_cast<std::uint16_t>(v.items.size());
            std::memcpy(f, &n, sizeof n);
            return true;
        }
        case net::FieldType::I8: return putInt<std::int8_t>(f, v);
        case net::FieldType::U8: return putInt<std::uint8_t>(f, v);
        case net::FieldType::I16: return putInt<std::int16_t>(f, v);
        case net::FieldType::U16: return putInt<std::uint16_t>(f, v);
        case net::FieldType::I32: return putInt<std::int32_t>(f, v);
        case net::FieldType::U32: return putInt<std::uint32_t>(f, v);
        case net::FieldType::I64: return putInt<std::int64_t>(f, v);
        default: return false;  // hand-coded fields are not set from the scenario
    }
}

// Replies and pushes must carry an id from the catalogue that runs from server to client; an id
// unknown to the catalogue and a client's request id are both refused.
bool validServerId(int id) {
    const net::CatalogueEntry* e = net::catalogueEntry(id);
    return e && e->direction == net::Direction::SERVER_TO_CLIENT;
}

// Writes all bytes before the deadline; false when the peer is gone or
// stopped reading for longer than the time left, so that a client that never
// reads cannot keep the server past its limits.
bool writeAll(int fd, const std::string& bytes, Clock::time_point deadline, const std::atomic<bool>& stop) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The time left is worked out anew on each round, as a slow reader may take the bytes in
        // many small parts.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || stop) return false;
        pollfd p{fd, POLLOUT, 0};
        // In slices, so that stop() is heard while a client is not reading.
        const int ready = ::poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
        if (ready < 0 && errno != EINTR) return false;
        // A timed-out slice or an interrupted poll just goes round again, where the deadline and
        // the stop flag are looked at first.
        if (ready <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process. MSG_DONTWAIT makes a full buffer return at once, so the call cannot
        // block past the deadline.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return false;
        // send may take fewer bytes than offered; the next round goes on from here.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// A file of whole frames as the battle tool records them: each header's
// total gives the frame's length. A file that does not split into whole
// frames of server messages is refused.
static bool readRecordedFrames(const std::string& path, std::vector<std::string>& out, std::string& why) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        why = "cannot read " + path;
        return false;
    }
    const std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at < data.size()) {
        if (data.size() - at < net::kFrameHeaderSize) {
            why = path + ": a frame is cut short";
            return false;
        }
        const net::FrameHeader h = net::readHeader(reinterpret_cast<const std::uint8_t*>(data.data() + at));
        // The length is checked before it is used. A total below the header size could stop the
        // position from advancing, 0 looping for ever, and one above the bytes left would reach
        // past the end of the file.
        if (h.magic != net::kFrameMagic || h.total < net::kFrameHeaderSize || h.total > data.size() - at ||
            !validServerId(h.id)) {
            why = path + ": not a frame of a server message at byte " + std::to_string(at);
            return false;
        }
        out.push_back(data.substr(at, h.total));
        at += h.total;
    }
    if (out.empty()) {
        why = path + ": no frames";
        return false;
    }
    return true;
}

bool parseScenario(const std::string& text, Scenario& out, std::string& error) {
    // One Recorded per path for the whole scenario: rules that name the same file share its frames
    // and its read position. If two rules name one file, the first to be used sends frame 0 and
    // the next one used sends frame 1.
    std::map<std::string, std::shared_ptr<Recorded>> files;
    auto recordedFile = [&files](const std::string& path, std::shared_ptr<Recorded>& into, std::string& why) {
        auto it = files.find(path);
        if (it == files.end()) {
            auto r = std::make_shared<Recorded>();
            // The frames are read into a fresh object that enters the map only on success, so a
            // refused file leaves nothing behind.
            if (!readRecordedFrames(path, r->frames, why)) return false;
            it = files.emplace(path, std::move(r)).first;
        }
        into = it->second;
        return true;
    };
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Captures by reference, so the message carries the line being read at the time of the call.
    // It returns false so that a caller can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = "scenario line " + std::to_string(number) + ": " + why + ": '" + line + "'";
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment wherever it stands, inside quotes as well, because the line is
        // cut before any token is read.
        const auto hash = line.find('#');
        std::istringstream in(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word;
        // Blank and comment lines are skipped after being counted, which keeps the reported
        // numbers equal to those in an editor.
        if (!(in >> word)) continue;
        long long a = 0, b = 0;
        std::string s1, s2;
        if (word == "port") {
            if (!(in >> s1) || !parseInt(s1, a) || a < 0 || a > 65535) return fail("port must be 0 to 65535");
            out.port = static_cast<int>(a);
        } else if (word == "limit") {
            if (!(in >> s1 >> s2) || !parseInt(s2, a) || a <= 0 || a > 3600000)
                return fail("limit needs a positive value");
            // Time is capped at ten minutes: limit time 3600 is accepted and stored as 600. The
            // other two limits are kept as given.
            if (s1 == "time")
                out.limitSeconds = static_cast<int>(a > 600 ? 600 : a);
            else if (s1 == "requests")
                out.limitRequests = static_cast<int>(a);
            else if (s1 == "connections")
                out.limitConnections = static_cast<int>(a);
            else
                return fail("unknown limit");
        } else if (word == "on") {
            Reply r;
            if (!(in >> s1) || !parseInt(s1, a)) return fail("on needs a request id");
            r.request = static_cast<int>(a);
            const net::CatalogueEntry* e = net::catalogueEntry(r.request);
            if (!e || e->direction != net::Direction::CLIENT_TO_SERVER) return fail("not a request id");
            if (!(in >> s2)) return fail("on needs reply, raw or silence");
            if (s2 == "after") {
                std::string ms;
                if (!(in >> ms) || !parseInt(ms, a) || a < 0 || a > 600000) return fail("after needs milliseconds");
                // This delay and any given behind the reply add up: after 100 before the word
                // reply and after 50 behind it make 150 ms.
                r.afterMs = static_cast<int>(a);
                if (!(in >> s2)) return fail("on needs reply, raw or silence");
            }
            if (s2 == "silence") {
                r.silence = true;
            } else if (s2 == "frames") {
                std::string path, why;
                if (!(in >> path)) return fail("frames needs a file");
                if (!recordedFile(path, r.recorded, why)) return fail(why);
            } else if (s2 == "raw") {
                if (!hexBytes(in, r.raw)) return fail("raw needs hex bytes");
            } else if (s2 == "reply") {
                std::vector<std::string> toks = tokens(in);
                // `after MS` may stand anywhere after the reply's id.
                for (std::size_t k = 0; k + 1 < toks.size();) {
                    if (toks[k] == "after") {
                        if (!parseInt(toks[k + 1], a) || a < 0 || a > 600000) return fail("after needs milliseconds");
                        r.afterMs += static_cast<int>(a);
                        // Erasing the pair moves the next token to position k, so k must not
                        // advance here or that token would be passed over.
                        toks.erase(toks.begin() + static_cast<long>(k), toks.begin() + static_cast<long>(k) + 2);
                    } else {
                        ++k;
                    }
                }
                // The tokens drive a small state machine. wantId expects a message id, wantFile a
                // path; otherwise a token is a field of the last frame, or "then", which opens
                // another. For example, 7 a=1 then 8 then frames f.bin makes three entries:
                // message 7 with one field, message 8, and a recorded frame. The number 7 stands
                // for any server message id.
                std::vector<Frame> frames(1);
                bool wantId = true;
                bool wantFile = false;
                for (const std::string& tok : toks) {
                    if (wantFile) {
                        std::string why;
                        if (!recordedFile(tok, frames.back().recorded, why)) return fail(why);
                        wantFile = false;
                    } else if (wantId && frames.size() > 1 && tok == "frames") {
                        wantId = false;
                        wantFile = true;
                    } else if (wantId) {
                        if (!parseInt(tok, b) || !validServerId(static_cast<int>(b)))
                            return fail("reply needs a server message id");
                        frames.back().id = static_cast<int>(b);
                        wantId = false;
                    } else if (tok == "then") {
                        frames.emplace_back();
                        wantId = true;
                    } else {
                        frames.back().fields.push_back(fieldOf(tok));
                    }
                }
                if (wantId) return fail("reply needs a server message id");
                if (wantFile) return fail("then frames needs a file");
                for (const Frame& fr : frames) {
                    if (fr.recorded) {
                        if (!fr.fields.empty()) return fail("a recorded frame takes no fields");
                        continue;
                    }
                    // The scratch packet is dropped after the check. It has to happen here,
                    // because frameOf ignores the result of setField when it builds the real
                    // frame.
                    auto probe = net::newPacket(fr.id);
                    for (const Field& f : fr.fields)
                        if (!setField(*probe, f.name, f.value)) return fail("bad field " + f.name);
                }
                // The first frame lives in the rule itself and the others in more; serveClient
                // queues them in that order with the same due time.
                r.id = frames[0].id;
                r.fields = frames[0].fields;
                r.more.assign(frames.begin() + 1, frames.end());
            } else {
                return fail("on needs reply, raw or silence");
            }
            out.replies.push_back(std::move(r));
        } else if (word == "push") {
            Push p;
            if (!(in >> s1 >> s2) || !parseInt(s1, a) || a < 0 || !parseInt(s2, b) ||
                !validServerId(static_cast<int>(b)))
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
            // Several raw lines add up to one block, sent at the start of each connection.
            out.rawOnConnect += bytes;
        } else if (word == "expect") {
            while (in >> s1) {
                if (!parseInt(s1, a)) return fail("expect needs ids");
                // The ids gather over all expect lines, in order, into one sequence.
                out.expect.push_back(static_cast<int>(a));
            }
        } else if (word == "fault") {
            if (!(in >> s1)) return fail("fault needs a kind");
            if (s1 == "stop_reading" || s1 == "split" || s1 == "coalesce" || s1 == "delay" || s1 == "close_after" ||
                s1 == "reset_after" || s1 == "rcvbuf") {
                // One range check serves all the kinds; each then takes the number in its own
                // unit, such as bytes for split, frames for coalesce and milliseconds for delay.
                if (!(in >> s2) || !parseInt(s2, a) || a < 0 || a > 10000000) return fail("fault needs a value");
            } else {
                return fail("unknown fault");
            }
            const int v = static_cast<int>(a);
            if (s1 == "split")
                out.faults.split = v;
            else if (s1 == "coalesce")
                out.faults.coalesce = v;
            else if (s1 == "delay")
                out.faults.delayMs = v;
            else if (s1 == "close_after")
                out.faults.closeAfter = v;
            else if (s1 == "reset_after")
                out.faults.resetAfter = v;
            else if (s1 == "stop_reading")
                out.faults.stopReadingMs = v;
            else
                out.rcvbuf = v;
            if (in >> s2) {
                if (s2 != "first") return fail("fault takes only \"first N\" after its value");
                // rcvbuf is set on the listening socket before any client comes, so it cannot be
                // lifted for later connections.
                if (s1 == "rcvbuf") return fail("rcvbuf applies to every connection");
                if (!(in >> s2) || !parseInt(s2, a) || a < 0 || a > 10000000) return fail("first needs a count");
                // Keyed by the fault's word, which faultsFor looks up again, so the spellings
                // there must stay the same as here.
                out.faultFirst[s1] = static_cast<int>(a);
            }
        } else {
            return fail("unknown directive");
        }
    }
    return true;
}

// Finds the field by name in the body's layout, parses the text and writes the value. An unknown
// name, a value that does not fit the type or anything left over behind the value gives false: [1]
// 2 is refused, while a bare a, b is one text, since commas do not separate at the top level.
bool setField(PacketInterface& message, const std::string& name, const std::string& value) {
    const net::RecordDesc& d = message.body_desc();
    for (std::size_t i = 0; i < d.count; ++i) {
        const net::FieldRow& r = d.rows[i];
        if (name != r.name) continue;
        auto* f = static_cast<std::uint8_t*>(message.body_ptr()) + r.offset;
        Value v;
        std::size_t at = 0;
        if (!parseValue(value, at, v, 0)) return false;
        skipSpace(value, at);
        if (at != value.size()) return false;
        return applyValue(r.type, r.sub, &r, f, v);
    }
    return false;
}

TestGameServer::TestGameServer(Scenario scenario) : m_scenario(std::move(scenario)) {}

// The thread must have ended before the socket is closed, since serve() polls and accepts on it.
TestGameServer::~TestGameServer() {
    stop();
    if (m_listen >= 0) ::close(m_listen);
}

// Once this returns true the socket is already listening, so a client may connect at once, even
// before the thread reaches its first accept. After a failure the socket stays with the object
// until the destructor closes it.
bool TestGameServer::start(std::string& error) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Lets a fixed port be bound again while connections of an earlier run are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listen() because accepted sockets inherit the size, and TCP settles its window
    // scaling during the handshake.
    if (m_scenario.rcvbuf > 0)
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m_scenario.rcvbuf, sizeof m_scenario.rcvbuf);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<std::uint16_t>(m_scenario.port));
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_listen, 8) != 0) {
        error = std::string("bind 127.0.0.1: ") + std::strerror(errno);
        return false;
    }
    // With port 0 the system picks the port at bind, so the real number has to be asked for.
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_thread = std::thread([this] { serve(); });
    return true;
}

void TestGameServer::run() { serve(); }

// Sets the flag, then waits for the thread to notice it. A second call, such as the destructor's
// after an explicit stop, finds nothing to join.
void TestGameServer::stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

// Unlike stop(), this leaves the flag alone, so it returns when the server reaches one of its own
// limits.
void TestGameServer::wait() {
    if (m_thread.joinable()) m_thread.join();
}

// Returns a copy made under the lock, so the caller can walk through it while the server thread
// goes on adding.
std::vector<Received> TestGameServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> TestGameServer::problems() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problems;
}

// Checks every 2 ms, holding the lock only for the look so that the server can add requests in
// between. With a timeout of 0 it returns false without looking.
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

// A connection is counted when serve() has finished with it, so this waits for n clients that have
// come and gone, not for n that are open.
bool TestGameServer::waitForConnections(int n, int timeoutMs) const {
    const auto start = Clock::now();
    while (msSince(start) < timeoutMs) {
        if (m_connections.load() >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The connection number starts at 0. With close_after 1 first 2, connections 0 and 1 have the
// fault, and from 2 on the value falls back to that of a default Faults. A fault without "first"
// holds for every connection.
Faults Scenario::faultsFor(int connection) const {
    Faults f = faults;
    const Faults off;
    auto limit = [&](const char* kind, int& value, int none) {
        const auto it = faultFirst.find(kind);
        if (it != faultFirst.end() && connection >= it->second) value = none;
    };
    limit("split", f.split, off.split);
    limit("coalesce", f.coalesce, off.coalesce);
    limit("delay", f.delayMs, off.delayMs);
    limit("close_after", f.closeAfter, off.closeAfter);
    limit("reset_after", f.resetAfter, off.resetAfter);
    limit("stop_reading", f.stopReadingMs, off.stopReadingMs);
    return f;
}

// The listener is called after the lock is released, so it may call problems() or requests()
// itself without a deadlock.
void TestGameServer::note(const std::string& problem) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problems.push_back(problem);
    }
    if (m_listener) m_listener("PROBLEM " + problem);
}

std::string requestLine(const Received& r) {
    return "REQ " + std::to_string(r.id) + " " + r.name + " {" + r.fields + "}";
}

namespace {

// "REPLY id name (n bytes)" for each frame of a queued reply.
std::string replyLine(const std::string& bytes) {
    // Too short to hold a header, so it can only be shown as raw bytes. Longer raw bytes are read
    // as if they began with a header.
    if (bytes.size() < net::kFrameHeaderSize) return "REPLY raw (" + std::to_string(bytes.size()) + " bytes)";
    const net::FrameHeader h = net::readHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()));
    const net::CatalogueEntry* e = net::catalogueEntry(h.id);
    return "REPLY " + std::to_string(h.id) + " " + (e ? e->name : "unknown") + " (" + std::to_string(bytes.size()) +
           " bytes)";
}

}  // namespace

// While one client is served the others wait in the listen backlog. The limits are tested between
// clients, and serveClient tests time and requests for itself as well.
void TestGameServer::serve() {
    const auto start = Clock::now();
    while (!m_stop && msSince(start) < m_scenario.limitSeconds * 1000 &&
           m_connections.load() < m_scenario.limitConnections) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (static_cast<int>(m_requests.size()) >= m_scenario.limitRequests) break;
        }
        pollfd p{m_listen, POLLIN, 0};
        // The 10 ms timeout brings the loop back to its limits and the stop flag when nobody
        // connects.
        if (::poll(&p, 1, 10) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Replies go out as written, like a game server's.
        const int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        serveClient(fd, start);
        // Raised after the client is done, so that during serveClient the count is that
        // connection's own number from 0, which faultsFor relies on.
        ++m_connections;
    }
    m_finished = true;
}

void TestGameServer::serveClient(int fd, Clock::time_point serverStart) {
    const auto opened = Clock::now();
    // Counted from the server's start, not the connection's, so all clients share one time limit.
    const auto deadline = serverStart + std::chrono::seconds(m_scenario.limitSeconds);
    const Faults faults = m_scenario.faultsFor(m_connections.load());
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

    // A scenario's frames are fixed: each is encoded once per connection
    // (a large reply's message object costs far more than its bytes).
    std::map<std::pair<int, const std::vector<Field>*>, std::string> encodedFrames;
    // The key holds the address of the field list, so two rules with the same id but different
    // fields get separate entries. This needs the scenario's vectors to stay where they are while
    // the connection lasts. An empty string marks a frame not yet encoded.
    auto frameOf = [&encodedFrames](int id, const std::vector<Field>& fields) {
        std::string& out = encodedFrames[{id, &fields}];
        if (out.empty()) {
            auto m = net::newPacket(id);
            for (const Field& f : fields) setField(*m, f.name, f.value);
            net::encodeFrame(*m, out);
        }
        return out;
    };
    auto endWithReset = [&] {
        // Lingering for zero seconds makes the later close() send a reset and drop unsent data,
        // instead of the usual orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        open = false;
    };
    auto writeFrame = [&](const std::string& bytes) {
        // Tested before writing: with reset_after 2, two frames go out and the third brings the
        // reset in its place.
        if (faults.resetAfter >= 0 && framesSent >= faults.resetAfter) {
            endWithReset();
            return;
        }
        if (faults.split > 0) {
            // With split 10, a frame of 25 bytes goes out as 10, 10 and 5. Split takes precedence
            // over coalesce when both are set.
            for (std::size_t at = 0; at < bytes.size() && open; at += static_cast<std::size_t>(faults.split)) {
                if (!writeAll(fd, bytes.substr(at, static_cast<std::size_t>(faults.split)), deadline, m_stop))
                    open = false;
                // Pieces far enough apart to arrive in separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        } else if (faults.coalesce > 1) {
            held += bytes;
            // Frames gather until the group is full and then leave in a single write, so the
            // client may find several in one read.
            if (++heldFrames >= faults.coalesce) {
                if (!writeAll(fd, held, deadline, m_stop)) open = false;
                held.clear();
                heldFrames = 0;
            }
        } else if (!writeAll(fd, bytes, deadline, m_stop)) {
            open = false;
        }
        // A frame held for coalescing counts as sent already, for reset_after and close_after
        // alike.
        ++framesSent;
        if (faults.closeAfter >= 0 && framesSent >= faults.closeAfter) open = false;
    };
    // writeFrame does the reset when a frame is due. With no replies and no pushes none would ever
    // be, so reset_after 0 takes effect here.
    if (faults.resetAfter == 0 && m_scenario.replies.empty() && m_scenario.pushes.empty()) endWithReset();

    while (open && !m_stop && msSince(serverStart) < m_scenario.limitSeconds * 1000) {
        const int now = msSince(opened);
        for (std::size_t i = 0; i < m_scenario.pushes.size(); ++i) {
            // Push delays run from the opening of this connection, and the flags are local, so
            // each client gets every push whose time comes while it is connected.
            if (!pushed[i] && now >= m_scenario.pushes[i].delayMs) {
                pushed[i] = true;
                queue.push_back({now, frameOf(m_scenario.pushes[i].id, m_scenario.pushes[i].fields)});
            }
        }
        // Entries that are due leave in queue order. One that is not yet due is stepped over, so a
        // quick reply can overtake a slower one queued before it.
        for (std::size_t i = 0; i < queue.size() && open;) {
            if (queue[i].dueMs <= now) {
                writeFrame(queue[i].bytes);
                queue.erase(queue.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        if (!open) break;
        // Until this time the socket is not read, so the client's data piles up in the buffers; a
        // small rcvbuf makes that happen sooner.
        const bool reading = now >= faults.stopReadingMs;
        pollfd p{fd, static_cast<short>(reading ? POLLIN : 0), 0};
        const int ready = ::poll(&p, 1, 5);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0 || !reading) continue;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the client has closed its side; a negative value is an error. Both end the
        // connection.
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
        // A read may bring several frames or a part of one, so whole frames are taken off the
        // front and the rest waits in the buffer for more bytes.
        while (in.size() >= net::kFrameHeaderSize) {
            const net::FrameHeader h = net::readHeader(reinterpret_cast<const std::uint8_t*>(in.data()));
            // A wrong length leaves no way to find the next frame, so the connection ends. The
            // lower bound also keeps the subtraction for the body size from wrapping round, and
            // the upper one, 1 MiB, limits how much is buffered for one frame.
            if (h.total < net::kFrameHeaderSize || h.total > (1u << 20)) {
                note("bad frame length " + std::to_string(h.total));
                open = false;
                break;
            }
            if (in.size() < h.total) break;
            const std::string body = in.substr(net::kFrameHeaderSize, h.total - net::kFrameHeaderSize);
            in.erase(0, h.total);
            const net::CatalogueEntry* e = net::catalogueEntry(h.id);
            // The frame is already off the buffer and the stream still in step, so an odd id is
            // noted and reading goes on.
            if (!e || e->direction != net::Direction::CLIENT_TO_SERVER) {
                note("not a request: id " + std::to_string(h.id));
                continue;
            }
            auto m = net::newPacket(h.id);
            net::SpanSource src(body.data(), body.size());
            const int taken = net::decodeBody(m->body_desc(), m->body_ptr(), src);
            // The decoder must use the body exactly, neither running short nor leaving bytes over.
            // A mismatch is noted, yet the request is still recorded and goes on to its rules.
            if (src.isShort() || taken != static_cast<int>(body.size()) ||
                m->get_size() != static_cast<int>(body.size()))
                note(std::string("body does not decode: ") + e->name);
            Received r{h.id, e->name, body, ""};
            net::describeBody(m->body_desc(), m->body_ptr(), r.fields);
            bool limitReached = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(r);
                limitReached = static_cast<int>(m_requests.size()) >= m_scenario.limitRequests;
            }
            if (m_listener) m_listener(requestLine(r));
            // Marks where this request's replies begin, so that the listener is told of those
            // alone and not of earlier ones still waiting.
            const std::size_t queuedBefore = queue.size();
            if (!m_scenario.expect.empty()) {
                if (expectAt >= m_scenario.expect.size() || m_scenario.expect[expectAt] != h.id)
                    note("unexpected request " + std::to_string(h.id) + " at position " + std::to_string(expectAt));
                // Moves on after a mismatch too: with 1, 2, 3 expected, receiving 2, 2, 3 gives
                // one problem. The position starts afresh with each connection.
                ++expectAt;
            }
            // The rules of this id in turn; the last one repeats.
            std::vector<const Reply*> rules;
            for (const Reply& rule : m_scenario.replies)
                if (rule.request == h.id) rules.push_back(&rule);
            if (!rules.empty()) {
                // The turn is kept in the server, not the connection, so a client that reconnects
                // gets the next rule. With two rules for an id, the first request takes the first
                // and all later ones take the second.
                std::size_t& turn = m_turns[h.id];
                const Reply& rule = *rules[std::min(turn, rules.size() - 1)];
                ++turn;
                // A request handled at 1000 ms with a delay fault of 200 and a rule delay of 50 is
                // due at 1250, counted from the connection's opening.
                const int due = msSince(opened) + faults.delayMs + rule.afterMs;
                auto nextRecorded = [&](Recorded& r) {
                    // The position moves on in the shared Recorded, so it runs across rules and
                    // connections. Once the file is used up nothing is queued and the request goes
                    // unanswered by it.
                    if (r.next < r.frames.size()) queue.push_back({due, r.frames[r.next++]});
                };
                if (rule.recorded) {
                    nextRecorded(*rule.recorded);
                } else if (!rule.silence) {
                    // A negative id marks a rule written with raw bytes, which are sent exactly as
                    // given.
                    queue.push_back({due, rule.id >= 0 ? frameOf(rule.id, rule.fields) : rule.raw});
                    for (const Frame& more : rule.more) {
                        if (more.recorded)
                            nextRecorded(*more.recorded);
                        else
                            queue.push_back({due, frameOf(more.id, more.fields)});
                    }
                }
            }
            if (m_listener)
                for (std::size_t i = queuedBefore; i < queue.size(); ++i) m_listener(replyLine(queue[i].bytes));
            // The request limit holds within a connection too: a client that
            // keeps sending cannot keep the server going.
            if (limitReached) {
                open = false;
                break;
            }
        }
    }
    // If the loop ended with the connection still open, for instance because the client closed its
    // side, frames short of a full group are still written out.
    if (!held.empty() && open) writeAll(fd, held, deadline, m_stop);
    ::close(fd);
}

}  // namespace testserver
