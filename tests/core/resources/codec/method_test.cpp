#include "core/resources/codec/method.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"

using eng::CMethod;
using eng::CValueCast;

// Guards the code-page conversion both ways on a known sample, and that a
// cut conversion keeps what came before the bad byte.
TEST(Method, GbkUtf8Conversion) {
    eng::testing::LogCapture log;
    const std::string gbk = "\xD6\xD0\xCE\xC4", utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
    std::string out;
    CMethod::mbcs_to_utf8(gbk, out);
    EXPECT_EQ(out, utf8);
    CMethod::utf8_to_mbcs(utf8, out);
    EXPECT_EQ(out, gbk);
    out = "kept";
    CMethod::mbcs_to_utf8("", out);
    EXPECT_EQ(out, "kept");
    CMethod::utf8_to_mbcs("ab\xE4\xB8", out);  // truncated sequence at the end
    EXPECT_EQ(out, "ab");
    EXPECT_TRUE(log.contains("cut at byte 2"));
}

// Guards the byte walks: UTF-16 units to UTF-8, and display width that stops
// at the end of the text even inside a truncated sequence.
TEST(Method, Utf16AndWidth) {
    struct {
        uint16_t unit;
        const char* bytes;
        int len;
    } units[] = {{0x41, "A", 1}, {0xE9, "\xC3\xA9", 2}, {0x4E2D, "\xE4\xB8\xAD", 3}, {0x7FF, "\xDF\xBF", 2}};
    for (auto& u : units) {
        int len = 0;
        EXPECT_STREQ(CMethod::utf16_char_to_utf8(u.unit, &len), u.bytes);
        EXPECT_EQ(len, u.len);
    }
    struct {
        const char* text;
        int width;
    } widths[] = {{"ab\xE4\xB8\xAD", 4}, {"", 0}, {"abc", 3}, {"a\xE4\xB8", 3}, {"\xF0\x9F", 2}};
    for (auto& w : widths) EXPECT_EQ(CMethod::getWideCountFromUtf8(w.text), w.width) << w.text;
    EXPECT_EQ(CMethod::getWideCountFromUtf8(nullptr), 0);
}

// Guards colour parsing and its white fallback for short or null text.
TEST(Method, ColourFromString) {
    struct {
        const char* text;
        std::size_t start;
        int r, g, b;
    } cases[] = {{"#FF8000", 1, 255, 128, 0},
                 {"#FF8000", 3, 255, 255, 255},
                 {"00ff10", 0, 0, 255, 16},
                 {nullptr, 0, 255, 255, 255},
                 {"", 0, 255, 255, 255}};
    for (auto& k : cases) {
        eng::Color3B c = CMethod::colorFromString(k.text, k.start);
        EXPECT_EQ(c.r, k.r);
        EXPECT_EQ(c.g, k.g);
        EXPECT_EQ(c.b, k.b);
    }
}

// Guards URL coding, including a "%" without two characters after it, which
// is kept rather than read past the end.
TEST(Method, UrlCoding) {
    struct {
        const char* plain;
        const char* coded;
    } cases[] = {{"a b&c", "a+b%26c"}, {"-._~Az09", "-._~Az09"}, {"\xE4\xB8\xAD", "%E4%B8%AD"}, {"", ""}};
    for (auto& k : cases) {
        EXPECT_EQ(CMethod::UrlEncode(k.plain), k.coded);
        EXPECT_EQ(CMethod::UrlDecode(k.coded), k.plain);
    }
    EXPECT_EQ(CMethod::UrlDecode("50%"), "50%");
    EXPECT_EQ(CMethod::UrlDecode("5%2"), "5%2");
    EXPECT_EQ(CMethod::UrlDecode("%zz"), std::string(1, static_cast<char>((35 * 16 + 35) & 0xFF)));
}

// Guards splitting: empty pieces between separators, none at the end, the
// second separator, appending, and the integer forms.
TEST(Method, SplitString) {
    struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"1,2,,3", {"1", "2", "", "3"}}, {"1,2,", {"1", "2"}}, {",1", {"", "1"}}, {"", {}}, {"a;b,c", {"a", "b", "c"}}};
    for (auto& k : cases) {
        std::vector<std::string> out;
        CMethod::splitString(k.text, out, ',', ';');
        EXPECT_EQ(out, k.pieces) << k.text;
    }
    std::vector<std::string> appended{"x"};
    CMethod::splitString("y", appended, ',', ',');
    EXPECT_EQ(appended, (std::vector<std::string>{"x", "y"}));
    std::vector<int> ints;
    CMethod::splitString("3,-1,,7", ints, ',', ',');
    EXPECT_EQ(ints, (std::vector<int>{3, -1, 0, 7}));
    std::set<int> set;
    CMethod::splitString("5|2|5", set, '|', '|');
    EXPECT_EQ(set, (std::set<int>{2, 5}));
}

// Guards in-place editing: replacement continues after each insertion, empty
// patterns change nothing, removal of every occurrence, case mapping.
TEST(Method, EditStrings) {
    std::string s = "aaa";
    EXPECT_TRUE(CMethod::replaceString(s, "a", "aa"));
    EXPECT_EQ(s, "aaaaaa");
    EXPECT_FALSE(CMethod::replaceString(s, "", "x"));
    EXPECT_FALSE(CMethod::replaceString(s, "b", "x"));
    s = "abcabc";
    CMethod::removeString(s, "bc");
    EXPECT_EQ(s, "aa");
    CMethod::removeString(s, "");
    EXPECT_EQ(s, "aa");
    EXPECT_EQ(CMethod::removeReturnChar("a\nb\r\n"), "ab\r");
    s = "MiXeD1";
    CMethod::ConverToLowercase(s);
    EXPECT_EQ(s, "mixed1");
    CMethod::ConverToUppercase(s);
    EXPECT_EQ(s, "MIXED1");
}

// Guards the digest helpers: upper-case hex through the cipher module, and a
// missing file reported as false.
TEST(Method, Md5Digests) {
    EXPECT_EQ(CMethod::GetBufferMD5("abc", 3), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(CMethod::GetBufferMD5("", 0), "D41D8CD98F00B204E9800998ECF8427E");
    const std::string path = ::testing::TempDir() + "md5_test.txt";
    std::ofstream(path) << "abc";
    std::string out;
    EXPECT_TRUE(CMethod::GetFileMD5(path, out));
    EXPECT_EQ(out, "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_FALSE(CMethod::GetFileMD5(path + ".missing", out));
    // A file of several read pieces digests as the same bytes in memory.
    std::string big(200001, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 9));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << big;
    EXPECT_TRUE(CMethod::GetFileMD5(path, out));
    EXPECT_EQ(out, CMethod::GetBufferMD5(big.data(), big.size()));
}

// Guards number/text casts: formats, the negated unsigned 64-bit read, and 0
// for text without a number.
TEST(Method, ValueCasts) {
    EXPECT_EQ(CValueCast::valueToStr(-5LL), "-5");
    EXPECT_EQ(CValueCast::valueToStr(18446744073709551615ULL), "18446744073709551615");
    EXPECT_EQ(CValueCast::valueToStr(1.5f), "1.500000");
    EXPECT_EQ(CValueCast::valueToStr(2.25), "2.250000");
    EXPECT_EQ(CValueCast::valueToStr(true), "1");
    EXPECT_EQ(CValueCast::valueToStr('x'), "x");
    EXPECT_EQ(CValueCast::valueToStr(4294967295u), "4294967295");
    EXPECT_EQ(CValueCast::strToInt("42abc"), 42);
    EXPECT_EQ(CValueCast::strToInt("abc"), 0);
    EXPECT_EQ(CValueCast::strToUint("7"), 7u);
    EXPECT_EQ(CValueCast::strToInt64("-9000000000"), -9000000000LL);
    EXPECT_EQ(CValueCast::strToUint64("18446744073709551615"), 18446744073709551615ULL);
    EXPECT_FLOAT_EQ(CValueCast::strToFloat("2.5"), 2.5f);
    EXPECT_DOUBLE_EQ(CValueCast::strToDouble("x"), 0.0);
    EXPECT_TRUE(CValueCast::strToBool("3"));
    EXPECT_FALSE(CValueCast::strToBool("0"));
    EXPECT_FALSE(CValueCast::strToBool(""));
}

// Guards the thread start: the body runs with its argument through the
// engine's launcher, and a null function is refused.
TEST(Method, CreateThreadRunsThroughLauncher) {
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::MAIN_QUEUE);
    static std::atomic<int> seen{0};
    int arg = 17;
    auto body = [](void* p) -> void* {
        seen = *static_cast<int*>(p);
        return nullptr;
    };
    EXPECT_TRUE(CMethod::CreateThread(body, &arg));
    EXPECT_FALSE(CMethod::CreateThread(nullptr, &arg));
    eng::MainQueue::shared().drain();
    EXPECT_EQ(seen.load(), 17);
    eng::ThreadLauncher::setMode(eng::ThreadLauncher::Mode::THREADS);
    std::vector<std::string> files;
    EXPECT_TRUE(CMethod::GetDirFile("x", files));
    EXPECT_FALSE(CMethod::GetDirFile("", files));
    EXPECT_TRUE(files.empty());
    CMethod* a = CMethod::sharedImpl();
    EXPECT_EQ(a, CMethod::sharedImpl());
    CMethod::purgeImpl();
}
