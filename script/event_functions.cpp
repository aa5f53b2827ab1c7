/*
 * Gives scripts a set of helper functions under the class table "Global": text lookup and
 * formatting, hashing and URL coding, number splitting, and calls into the network manager, the
 * URL request service and the native page view. Script arguments are read from stack position 2
 * on; a function pushes its results and returns how many it pushed. The descriptor list ties
 * script names and argument signatures to these functions, and openEventFunctions enters that list
 * in the table. Apart from that list, built once, no state is kept here; lasting effects live in
 * the services called.
 */
#include "script/event_functions.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/resources/codec/method.h"
#include "core/tab/game_table_data_pool.h"
#include "engine/base/diagnostics.h"
#include "engine/script/lua_api.h"
#include "script/script_tables.h"
#include "net/network_manager.h"
#include "script/core_access.h"
#include "services/client_url_request.h"
#include "services/sdk_bridge.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kGlobal = "CGlobalScriptFunction";
constexpr std::size_t kFormattedMax = 511;

// A missing name gives id -1, which is still handed to the network manager. The argument vector is
// a local passed by address, so it lives only until this call returns.
int SetAckFinishEvent(ScriptCall& c) {
    const char* name = c.text(2);
    const int id = name ? eventBus()->GetEventIDByName(name) : -1;
    const std::vector<std::string> args = c.texts(3, 10);
    CNetworkManager::SharedManager()->SetAckFinishEvent(id, &args);
    return 0;
}

// The length of the longest prefix of `s` within `max` bytes that ends on a
// character boundary (script texts are GBK: a byte from 0x81 starts a pair).
std::size_t cutOnCharacter(const std::string& s, std::size_t max) {
    // The walk starts at the front because the second byte of a pair can itself lie in the lead
    // range, so looking back from the cut could not tell the two apart. With "a" and two pairs (5
    // bytes) and max 4, the position goes 1, 3, then 3 + 2 exceeds 4 and 3 is returned.
    std::size_t at = 0;
    while (at < s.size()) {
        const auto byte = static_cast<unsigned char>(s[at]);
        const std::size_t width = byte >= 0x81 && byte <= 0xFE && at + 1 < s.size() ? 2 : 1;
        if (at + width > max) break;
        at += width;
    }
    return at;
}

}  // namespace

// The format "%d/%05.2f%%" with the texts "3" and "7" gives "3/7%": the digits and the dot are
// skipped, and the letters d and f each take a text. A "*" is skipped too and takes no text of its
// own.
std::string formatWithTexts(const std::string& format, const std::vector<std::string>& texts) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Flags, width, precision and length letters are passed over; any
        // conversion letter takes the next text, a missing one gives "".
        std::size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[j])) ++j;
        // A format that ends inside a conversion drops that conversion and takes no text for it.
        if (j >= format.size()) break;
        if (next < texts.size()) out += texts[next];
        ++next;
        // Leaves i on the conversion letter; the loop's own step then moves past it.
        i = j;
    }
    out.resize(cutOnCharacter(out, kFormattedMax));
    return out;
}

namespace {

int GetAnalyseStrByDic(ScriptCall& c) {
    const char* key = c.text(2);
    if (!key) key = "";
    // A key no dictionary table has is its own text.
    const char* text = nullptr;
    const char* companion = nullptr;
    // The pool fills text and companion through the pointers; its return value tells whether the
    // key was found.
    const bool found = CGameTableDataPool::SharedPool()->GetStrByDic(key, &text, &companion) != nullptr;
    const std::vector<std::string> texts = c.texts(3, 8);
    std::string formatted;
    // The first result stays empty unless there are one to seven texts. The second result is nil
    // for an unknown key and "" for a known key without a companion, so scripts can tell the two
    // apart.
    if (!texts.empty() && texts.size() < 8)
        formatted = formatWithTexts(CGameTableDataPool::GetStrWithMarkByStr(found && text ? text : key), texts);
    c.pushText(formatted);
    if (found)
        c.pushText(companion ? companion : "");
    else
        c.pushNil();
    return 2;
}

int GetWideCountFromUtf8(ScriptCall& c) {
    const char* text = c.text(2);
    c.pushInt(text ? eng::CMethod::getWideCountFromUtf8(text) : 0);
    return 1;
}

int GetBufferMD5(ScriptCall& c) {
    const char* text = c.text(2);
    if (!text) return 0;
    c.pushText(eng::CMethod::GetBufferMD5(text, std::strlen(text)));
    return 1;
}

int GetUrlEncode(ScriptCall& c) {
    const char* text = c.text(2);
    if (!text) return 0;
    c.pushText(eng::CMethod::UrlEncode(text));
    return 1;
}

int GetUrlDecode(ScriptCall& c) {
    const char* text = c.text(2);
    if (!text) return 0;
    c.pushText(eng::CMethod::UrlDecode(text));
    return 1;
}

int GetHighAndLowBit(ScriptCall& c) {
    const int v = c.i32(2);
    // For 0x00050007 the results are 5 and 7. The high half keeps its sign and the low half does
    // not: -1 gives -1 and 65535.
    c.pushInt(v >> 16);
    c.pushUnsigned(static_cast<unsigned>(v) & 0xFFFFu);
    return 2;
}

int TestCombatPvp(ScriptCall& c) {
    // The cast wraps the kind into 1 to 256, so 0 becomes 256 and matches nothing, while 257
    // counts as 1. The answer is the number 1 or 0, and 0 is true in Lua, so scripts must compare
    // it.
    const int kind = static_cast<std::uint8_t>(c.i32(2) - 1) + 1;
    bool server = false;
    for (int k : {1, 2, 3, 4, 10, 11, 20, 30, 31}) server = server || k == kind;
    c.pushInt(server ? 1 : 0);
    return 1;
}

int GetDevicePlatform(ScriptCall& c) {
    c.pushInt(2);
    return 1;
}

int GetTargetBusinessPlatform(ScriptCall& c) {
    c.pushInt(1);
    return 1;
}

int SetConnectMode(ScriptCall& c) {
    CNetworkManager::SharedManager()->SetConnectMode(c.i32(2));
    return 0;
}

int SendClientUrlRequest(ScriptCall& c) {
    const char* url = c.text(2);
    const char* tag = c.text(3);
    if (url && tag) CClientUrlRequest::getInstance()->RequestFile(ClientUrlReq{url, tag});
    return 0;
}

bool webAddress(const char* url) {
    return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

int ShowWebView(ScriptCall& c) {
    const char* url = c.text(6);
    if (!url) return 0;
    // The page view opens web pages only: no script or local-file address.
    if (!webAddress(url)) {
        eng::logLine("ShowWebView: not a web address, nothing shown");
        return 0;
    }
    // Script positions 4 and 5 go to the native call ahead of 2 and 3; keep this order when
    // changing either side.
    showWebViewJNI(c.i32(4), c.i32(5), c.i32(2), c.i32(3), url);
    return 0;
}

int HideWebView(ScriptCall&) {
    hideWebViewJNI();
    return 0;
}

int TraceLog(ScriptCall&) { return 0; }

// Uses one name for both name fields of the descriptor; the "Trace" row is written out in full
// because its two names differ.
ScriptFn fn(const char* name, const char* sig, eng::ScriptImpl impl) {
    return {"Global", name, kGlobal, name, sig, impl};
}

}  // namespace

// Built on the first call and kept for the life of the program, so references to the list stay
// valid.
const std::vector<ScriptFn>& eventFunctions() {
    static const std::vector<ScriptFn> fns = {
        fn("SetAckFinishEvent", "Ts", SetAckFinishEvent),
        fn("GetAnalyseStrByDic", "Ts", GetAnalyseStrByDic),
        fn("GetWideCountFromUtf8", "Ts", GetWideCountFromUtf8),
        fn("GetBufferMD5", "Ts", GetBufferMD5),
        fn("GetUrlEncode", "Ts", GetUrlEncode),
        fn("GetUrlDecode", "Ts", GetUrlDecode),
        fn("GetHighAndLowBit", "Tn", GetHighAndLowBit),
        fn("TestCombatPvp", "Tn", TestCombatPvp),
        fn("GetDevicePlatform", "T", GetDevicePlatform),
        fn("GetTargetBusinessPlatform", "T", GetTargetBusinessPlatform),
        fn("SetConnectMode", "Tn", SetConnectMode),
        fn("SendClientUrlRequest", "Tss", SendClientUrlRequest),
        fn("ShowWebView", "Tnnnns", ShowWebView),
        fn("HideWebView", "T", HideWebView),
        {"Global", "Trace", kGlobal, "TraceLog", "X", TraceLog},
    };
    return fns;
}

void openEventFunctions(lua_State* L) { addToTable(L, "Global", eventFunctions()); }

}  // namespace script
