#include <gtest/gtest.h>

#include <string>

#include "engine/data/json_text.h"

namespace {

eng::Result parse(const std::string& text, Json::Value& out, std::string* reason = nullptr,
                  const eng::JsonBounds& bounds = eng::JsonBounds()) {
    return eng::parseJson(text.data(), text.size(), out, reason, bounds);
}

// A nesting the library would throw on (it aborted the game from a server
// reply) is refused with a reason; the bound is exact, and brackets inside
// strings, escaped quotes included, do not count.
TEST(JsonText, DepthIsBoundedExactlyAndNeverThrows) {
    const eng::JsonBounds bounds{1 << 20, 8};
    struct Case {
        std::string text;
        bool ok;
    };
    const Case cases[] = {
        {std::string(8, '[') + std::string(8, ']'), true},
        {std::string(9, '[') + std::string(9, ']'), false},
        {std::string(1001, '['), false},
        {std::string(100000, '[') + std::string(100000, ']'), false},
        {"{\"a\":\"[[[[[[[[[[[[\\\"[[[[[[\"}", true},
        {"[[[[[[[[{\"x\":1}]]]]]]]]", false},
    };
    for (const Case& c : cases) {
        Json::Value v;
        std::string why;
        EXPECT_EQ(parse(c.text, v, &why, bounds) == eng::Result::OK, c.ok) << c.text.substr(0, 40);
        if (!c.ok) {
            EXPECT_NE(why.find("nested deeper than 8"), std::string::npos) << why;
            EXPECT_TRUE(v.isNull());
        }
    }
    // With the default bound the library's own limit never decides either.
    Json::Value v;
    EXPECT_EQ(parse(std::string(5000, '{'), v), eng::Result::BAD_INPUT);
}

// Values come through; malformed and oversized texts give their reason and
// leave the value null.
TEST(JsonText, ReadsValuesAndNamesWhatIsWrong) {
    Json::Value v;
    ASSERT_EQ(parse("{\"ResVersion\": 7, \"MD5\": \"ab\", \"list\": [1, 2.5, true]}", v), eng::Result::OK);
    EXPECT_EQ(v["ResVersion"].asInt(), 7);
    EXPECT_EQ(v["MD5"].asString(), "ab");
    EXPECT_EQ(v["list"].size(), 3u);

    std::string why;
    EXPECT_EQ(parse("{\"a\": }", v, &why), eng::Result::BAD_INPUT);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(v.isNull());
    EXPECT_EQ(parse(std::string(65, ' ') + "1", v, &why, eng::JsonBounds{64, 8}), eng::Result::BAD_INPUT);
    EXPECT_NE(why.find("larger than 64"), std::string::npos) << why;
    EXPECT_EQ(eng::parseJson(nullptr, 0, v, &why), eng::Result::BAD_INPUT);  // empty text is no document
}

}  // namespace
