/*
 * Converts text between encodings, digests data, edits and splits strings, and turns numbers into
 * text and back, almost entirely through static functions that need no object. Both encoding
 * directions run through one iconv routine, the int forms of splitString build on the string form,
 * and strToInt64 and strToBool build on other parsers here. State kept between calls is the
 * mutex-guarded singleton and a per-thread buffer for single UTF-16 units. Buffer digests borrow a
 * slot of the cipher module between its init and destroy calls, while file digests call OpenSSL
 * directly; both produce the same hex form.
 */
#include "core/resources/codec/method.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "core/resources/codec/crypt.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"
#include "platform/device/device.h"

namespace eng {

namespace {

std::mutex g_implMutex;
// Read and written only under g_implMutex. It holds the reference that purgeImpl gives back.
CMethod* g_impl = nullptr;

// Converts with iconv; on failure keeps what was converted before it.
void convert(const char* to, const char* from, const std::string& in, std::string& out, std::size_t outFactor) {
    if (in.empty()) return;
    std::vector<char> inBuf(in.size() + 1, 0);
    // outFactor is the worst growth per input byte: 3 towards UTF-8, since one or two GBK bytes
    // become at most three, and 1 towards GBK, which is never longer. The extra byte stays zero.
    std::vector<char> outBuf(outFactor * in.size() + 1, 0);
    std::memcpy(inBuf.data(), in.data(), in.size());
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        out.clear();
        logLine("Failed to convert text from %s to %s: no converter.", from, to);
        return;
    }
    char* src = inBuf.data();
    std::size_t srcLeft = in.size();
    char* dst = outBuf.data();
    // Keeps the last byte out of iconv's reach, so the assign below finds a terminator even when
    // the output is full.
    std::size_t dstLeft = outBuf.size() - 1;
    // iconv advances src and lowers srcLeft as it goes, so after a failure the difference from the
    // input size is the offset of the first unconverted byte.
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
        logLine("Failed to convert text from %s to %s: cut at byte %zu of %zu.", from, to, in.size() - srcLeft,
                in.size());
    iconv_close(cd);
    out.assign(outBuf.data());  // up to the first zero byte
}

// Length of the UTF-8 sequence a lead byte starts (1 for stray bytes).
std::size_t utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 1;
}

// Accepts letters past f, so a digit can be as large as 35; UrlDecode masks the combined value to
// a byte for that reason. Other characters count as 0.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 0;
}

// Unlike hexDigit, letters past f count as 0, so two digits always fit one colour byte.
int strictHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

}  // namespace

// Creates the object on first use, also after a purge. The caller gets no reference of its own, so
// the pointer must not be kept across purgeImpl.
CMethod* CMethod::sharedImpl() {
    std::lock_guard<std::mutex> lock(g_implMutex);
    if (!g_impl) g_impl = new CMethod();
    return g_impl;
}

void CMethod::purgeImpl() {
    CMethod* impl;
    {
        std::lock_guard<std::mutex> lock(g_implMutex);
        impl = g_impl;
        g_impl = nullptr;
    }
    // Released after the lock is dropped: the mutex is not recursive, so a destructor that reached
    // sharedImpl would otherwise deadlock.
    if (impl) impl->release();
}

void CMethod::mbcs_to_utf8(const std::string& in, std::string& out) { convert("UTF-8", "GBK", in, out, 3); }
void CMethod::utf8_to_mbcs(const std::string& in, std::string& out) { convert("GBK", "UTF-8", in, out, 1); }

// For example, 0x4E2D gives the three bytes E4 B8 AD. Unit 0 gives length 1 and a text that looks
// empty, so only the length tells it apart.
const char* CMethod::utf16_char_to_utf8(uint16_t u, int* length) {
    thread_local char buf[4];
    int n;
    if (u < 0x80) {
        buf[0] = static_cast<char>(u);
        n = 1;
    } else if (u < 0x800) {
        buf[0] = static_cast<char>(0xC0 | (u >> 6));
        buf[1] = static_cast<char>(0x80 | (u & 0x3F));
        n = 2;
    } else {
        buf[0] = static_cast<char>(0xE0 | (u >> 12));
        buf[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (u & 0x3F));
        n = 3;
    }
    buf[n] = 0;
    if (length) *length = n;
    return buf;
}

// Width follows the lead byte alone: "a" plus one three-byte character counts 1 + 2 = 3, and a
// sequence cut short by the terminator still counts 2.
int CMethod::getWideCountFromUtf8(const char* text) {
    if (!text) return 0;
    int count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        std::size_t n = utf8Length(*p);
        count += n == 1 ? 1 : 2;
        // Step over the continuation bytes, stopping at the terminator.
        std::size_t i = 1;
        while (i < n && p[i]) ++i;
        p += i;
    }
    return count;
}

Color3B CMethod::colorFromString(const char* text, std::size_t start) {
    Color3B c;
    // The length is checked before the pointer is moved, so start may lie beyond the end.
    // "#FF8000" with start 1 gives 255, 128, 0.
    if (!text || std::strlen(text) < start + 6) return c;
    const char* p = text + start;
    c.r = static_cast<uint8_t>(strictHex(p[0]) << 4 | strictHex(p[1]));
    c.g = static_cast<uint8_t>(strictHex(p[2]) << 4 | strictHex(p[3]));
    c.b = static_cast<uint8_t>(strictHex(p[4]) << 4 | strictHex(p[5]));
    return c;
}

// Returns an empty string when no slot is free or the digest fails. Cipher slots are unlocked, so
// this belongs on the main thread; GetFileMD5 uses no slot.
std::string CMethod::GetBufferMD5(const void* data, std::size_t length) {
    // A slot of our own on the shared module; the module is use-counted, so
    // other users keep theirs.
    initQvCryptModule();
    std::string hex;
    int slot = addCrypt(QVCryptModule::MD5, 0);
    unsigned char digest[16];
    // Capacity on the way in, bytes produced on the way out.
    std::size_t n = sizeof digest;
    if (slot >= 0 && encryptBuffer(static_cast<const unsigned char*>(data), length, digest, &n, slot) && n == 16) {
        char buf[33];
        for (int i = 0; i < 16; ++i) std::snprintf(buf + 2 * i, 3, "%02X", digest[i]);
        hex.assign(buf, 32);
    }
    // The slot goes back before our use of the module ends, because another user may keep the
    // module alive and the slot would stay taken.
    if (slot >= 0) removeCrypt(slot);
    destroyQvCryptModule();
    return hex;
}

// The file is digested piece by piece: a patch package of any size needs
// only the read buffer.
bool CMethod::GetFileMD5(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) == 1;
    std::vector<unsigned char> buf(1 << 16);
    std::size_t got;
    while (ok && (got = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        ok = EVP_DigestUpdate(ctx.get(), buf.data(), got) == 1;
    // fread returns 0 both at the end and on an error; without this test a partly read file would
    // yield a digest of its first part. `out` is written only on success.
    ok = ok && !std::ferror(f);
    std::fclose(f);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &n) != 1 || n != 16) return false;
    char hex[33];
    for (unsigned i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    out.assign(hex, 32);
    return true;
}

void CMethod::ConverToLowercase(std::string& text) {
    // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
    // from 0x80 up have where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

void CMethod::ConverToUppercase(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Drops only '\n'; a '\r' stays in the text.
std::string CMethod::removeReturnChar(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n') out += c;
    return out;
}

// One pass from left to right: a match formed by joining the text around a removed piece is not
// found if it starts before that point. Removing "ab" from "aabb" leaves "ab".
void CMethod::removeString(std::string& text, const std::string& piece) {
    if (piece.empty()) return;
    std::size_t pos = 0;
    while ((pos = text.find(piece, pos)) != std::string::npos) text.erase(pos, piece.size());
}

bool CMethod::replaceString(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return false;
    bool replaced = false;
    std::size_t pos = 0;
    // The search goes on right after each inserted replacement, so "aaa"
    // with a -> aa gives six letters.
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
        replaced = true;
    }
    return replaced;
}

std::string CMethod::UrlEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps c >> 4 within 0..15 for the digit table. A literal '+'
    // becomes %2B, so UrlDecode can read each '+' as a space.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CMethod::UrlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size()) {
            out += static_cast<char>((hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])) & 0xFF);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Adjacent separators give an empty piece, but nothing follows a final separator: "1,,2," yields
// "1", "", "2". `out` is not cleared first.
void CMethod::splitString(const std::string& text, std::vector<std::string>& out, char sep1, char sep2) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == sep1 || text[i] == sep2) {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < text.size()) out.push_back(text.substr(start));
}

// Empty or non-numeric pieces become 0 and keep their position, so "1,,2" appends 1, 0, 2.
void CMethod::splitString(const std::string& text, std::vector<int>& out, char sep1, char sep2) {
    std::vector<std::string> pieces;
    splitString(text, pieces, sep1, sep2);
    for (const std::string& p : pieces) out.push_back(std::atoi(p.c_str()));
}

// Equal numbers merge and the order of the text is lost; an empty piece still inserts 0.
void CMethod::splitString(const std::string& text, std::set<int>& out, char sep1, char sep2) {
    std::vector<std::string> pieces;
    splitString(text, pieces, sep1, sep2);
    for (const std::string& p : pieces) out.insert(std::atoi(p.c_str()));
}

// Only the pointer `arg` is captured, so what it points to must live until fn has finished with
// it. The return value of fn is dropped.
bool CMethod::CreateThread(void* (*fn)(void*), void* arg) {
    if (!fn) return false;
    return ThreadLauncher::start([fn, arg] { fn(arg); });
}

std::string CMethod::GetLocalLanguage() { return plat::Device::shared().languageCode(); }

bool CMethod::GetDirFile(const std::string& folder, std::vector<std::string>&) { return !folder.empty(); }

// ---- CValueCast ----

namespace {
// The format must match T, which the compiler cannot check through a parameter. 512 bytes are
// enough for the longest case, "%f" of the largest double: 309 digits, a point, six decimals and a
// sign.
template <class T>
std::string fmt(const char* f, T v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}
}  // namespace

std::string CValueCast::valueToStr(int v) { return fmt("%d", v); }
std::string CValueCast::valueToStr(unsigned int v) { return fmt("%u", v); }
std::string CValueCast::valueToStr(long long v) { return fmt("%lld", v); }
std::string CValueCast::valueToStr(unsigned long long v) { return fmt("%llu", v); }
std::string CValueCast::valueToStr(float v) { return fmt("%f", static_cast<double>(v)); }
std::string CValueCast::valueToStr(double v) { return fmt("%lf", v); }
std::string CValueCast::valueToStr(bool v) { return fmt("%d", v ? 1 : 0); }
// Gives the character itself, not its code.
std::string CValueCast::valueToStr(char v) { return std::string(1, v); }
std::string CValueCast::valueToStr(const std::string& v) { return v; }
std::string CValueCast::valueToStr(const char* v) { return v ? std::string(v) : std::string(); }

// Leading white space is skipped and text after the number ignored, so "12abc" gives 12. The other
// sscanf parsers below do the same.
int CValueCast::strToInt(const std::string& s) {
    int v = 0;
    return std::sscanf(s.c_str(), "%d", &v) == 1 ? v : 0;
}
unsigned int CValueCast::strToUint(const std::string& s) {
    unsigned int v = 0;
    return std::sscanf(s.c_str(), "%u", &v) == 1 ? v : 0;
}
// Negative numbers survive the unsigned route: "-5" is read as 2^64 - 5, and the cast turns that
// back into -5.
long long CValueCast::strToInt64(const std::string& s) { return static_cast<long long>(strToUint64(s)); }
unsigned long long CValueCast::strToUint64(const std::string& s) {
    // "%llu" takes a leading minus sign and negates the value.
    unsigned long long v = 0;
    return std::sscanf(s.c_str(), "%llu", &v) == 1 ? v : 0;
}
float CValueCast::strToFloat(const std::string& s) {
    float v = 0;
    return std::sscanf(s.c_str(), "%f", &v) == 1 ? v : 0.0f;
}
double CValueCast::strToDouble(const std::string& s) {
    double v = 0;
    return std::sscanf(s.c_str(), "%lf", &v) == 1 ? v : 0.0;
}
// Only a non-zero number is true; the word "true" holds no number and gives false.
bool CValueCast::strToBool(const std::string& s) { return strToInt(s) != 0; }

}  // namespace eng
