#include <gtest/gtest.h>

#include <string>

#include "engine/data/plist.h"

namespace {

using eng::PlistValue;

bool parse(const std::string& text, PlistValue& out) {
    return PlistValue::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
}

// Every value kind, nested dictionaries and arrays, and typed reads that
// fall back to 0, false or empty for missing or mistyped entries.
TEST(Plist, ReadsNestedValuesWithTypedFallbacks) {
    PlistValue v;
    ASSERT_TRUE(
        parse("<?xml version=\"1.0\"?><!DOCTYPE plist><plist version=\"1.0\"><dict>"
              "<key>count</key><integer>12</integer>"
              "<key>speed</key><real>2.5</real>"
              "<key>name</key><string>fire &amp; smoke</string>"
              "<key>on</key><true/><key>off</key><false/>"
              "<key>inner</key><dict><key>x</key><real>-1</real></dict>"
              "<key>list</key><array><integer>1</integer><string>b</string></array>"
              "</dict></plist>",
              v));
    ASSERT_TRUE(v.isDict());
    EXPECT_EQ(v.intAt("count"), 12);
    EXPECT_FLOAT_EQ(v.floatAt("speed"), 2.5f);
    EXPECT_EQ(v.intAt("speed"), 2);
    EXPECT_EQ(v.stringAt("name"), "fire & smoke");
    EXPECT_TRUE(v.boolAt("on"));
    EXPECT_FALSE(v.boolAt("off"));
    EXPECT_FLOAT_EQ(v.find("inner")->floatAt("x"), -1.0f);
    ASSERT_EQ(v.find("list")->items().size(), 2u);
    EXPECT_EQ(v.find("list")->items()[1].asString(), "b");
    EXPECT_EQ(v.intAt("missing"), 0);
    EXPECT_EQ(v.stringAt("count"), "") << "a number is no text";
    EXPECT_FALSE(v.boolAt("missing"));
    EXPECT_EQ(v.find("inner")->find("x")->find("y"), nullptr) << "no entries below a number";
}

// Damaged or hostile documents give false and no value, never a crash.
TEST(Plist, RefusesMalformedDocuments) {
    std::string deep = "<plist>";
    for (int i = 0; i < 200; ++i) deep += "<dict><key>a</key>";
    deep += "<true/>";
    for (int i = 0; i < 200; ++i) deep += "</dict>";
    deep += "</plist>";
    const char* cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>a</key><integer>1</integer>",     // cut short
        "<plist><dict><integer>1</integer></dict></plist>",  // a value without its key
        "<plist><dict><key>a</key><blob/></dict></plist>",   // an unknown kind
        "<plist><string>alone</string></plist>",             // the root must hold a collection
        "<html><body/></html>",
    };
    for (const char* c : cases) {
        PlistValue v;
        EXPECT_FALSE(parse(c, v)) << c;
        EXPECT_EQ(v.kind(), PlistValue::Kind::NONE) << c;
    }
    PlistValue v;
    EXPECT_FALSE(parse(deep, v)) << "nesting past the limit";
    EXPECT_FALSE(PlistValue::parse(nullptr, 0, v));
}

}  // namespace
