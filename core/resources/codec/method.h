// Text helpers shared across the game: GBK <-> UTF-8, single UTF-16 units,
// display width, colours, MD5 digests, URL coding, splitting and editing,
// thread start and the device language.
//
// Every walk over text stops at the end of the text: a truncated multi-byte
// sequence or a "%" without two following characters never makes a helper
// read past what it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/object.h"

namespace eng {

// Static helpers. The object exists only as the purgeable singleton the
// director drops at shutdown.
class CMethod : public Object {
public:
    static CMethod* sharedImpl();
    static void purgeImpl();

    // GBK to UTF-8 and back (iconv). An empty input leaves `out` unchanged.
    // A conversion that fails part way keeps what was converted before it.
    static void mbcs_to_utf8(const std::string& in, std::string& out);
    static void utf8_to_mbcs(const std::string& in, std::string& out);

    // UTF-8 bytes of one UTF-16 code unit (no surrogate handling), in a small
    // per-thread buffer valid until the next call on that thread.
    static const char* utf16_char_to_utf8(uint16_t unit, int* length);

    // Display columns: 1 per single-byte character, 2 per multi-byte one.
    static int getWideCountFromUtf8(const char* text);

    // Three hex pairs at start, start+2, start+4; white when too short or null.
    static Color3B colorFromString(const char* text, std::size_t start);

    // 32 upper-case hex digits of the MD5 digest (through an MD5 cipher slot).
    static std::string GetBufferMD5(const void* data, std::size_t length);
    static bool GetFileMD5(const std::string& path, std::string& out);

    static void ConverToLowercase(std::string& text);
    static void ConverToUppercase(std::string& text);
    static std::string removeReturnChar(const std::string& text);
    static void removeString(std::string& text, const std::string& piece);
    static bool replaceString(std::string& text, const std::string& from, const std::string& to);

    static std::string UrlEncode(const std::string& text);
    // "%" without two characters after it is kept as it is.
    static std::string UrlDecode(const std::string& text);

    // Appends the pieces between separators (either one); see the .cpp.
    static void splitString(const std::string& text, std::vector<std::string>& out, char sep1, char sep2);
    static void splitString(const std::string& text, std::vector<int>& out, char sep1, char sep2);
    static void splitString(const std::string& text, std::set<int>& out, char sep1, char sep2);

    // Starts a detached thread through the engine's launcher.
    static bool CreateThread(void* (*fn)(void*), void* arg);

    static std::string GetLocalLanguage();
    static bool GetDirFile(const std::string& folder, std::vector<std::string>& out);
};

// Numbers to text and back, C formatting rules.
class CValueCast {
public:
    static std::string valueToStr(int v);
    static std::string valueToStr(unsigned int v);
    static std::string valueToStr(long long v);
    static std::string valueToStr(unsigned long long v);
    static std::string valueToStr(float v);
    static std::string valueToStr(double v);
    static std::string valueToStr(bool v);
    static std::string valueToStr(char v);
    static std::string valueToStr(const std::string& v);
    static std::string valueToStr(const char* v);

    // 0 (false) when the text holds no number.
    static int strToInt(const std::string& s);
    static unsigned int strToUint(const std::string& s);
    static long long strToInt64(const std::string& s);
    static unsigned long long strToUint64(const std::string& s);
    static float strToFloat(const std::string& s);
    static double strToDouble(const std::string& s);
    static bool strToBool(const std::string& s);
};

}  // namespace eng
