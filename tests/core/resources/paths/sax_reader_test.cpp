#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/resources/paths/sax_reader.h"

namespace {

struct Pieces {
    std::vector<std::string> events;
    std::vector<std::string> chunks;
    resxml::SaxHandlers handlers(std::size_t chunk) {
        resxml::SaxHandlers h;
        h.textChunk = chunk;
        h.start = [this](const std::string& n, const resxml::Attributes&) { events.push_back("<" + n); };
        h.end = [this](const std::string& n) { events.push_back(">" + n); };
        h.text = [this](const char* t, std::size_t len) {
            chunks.emplace_back(t, len);
            events.push_back("t");
        };
        return h;
    }
    std::string text() const {
        std::string s;
        for (const std::string& c : chunks) s += c;
        return s;
    }
};

TEST(SaxReader, TextArrivesInChunksOfTheChosenSize) {
    const std::string xml = "<a>http://h/p?q=1&amp;r=2<b/><![CDATA[x<y]]></a>";
    for (std::size_t chunk : {std::size_t(0), std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(chunk);
        Pieces p;
        ASSERT_TRUE(resxml::parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), p.handlers(chunk)));
        EXPECT_EQ(p.text(), "http://h/p?q=1&r=2x<y");
        for (const std::string& c : p.chunks) {
            EXPECT_FALSE(c.empty());
            if (chunk) {
                EXPECT_LE(c.size(), chunk);
            }
        }
        if (chunk == 1) {
            EXPECT_EQ(p.chunks.size(), p.text().size());
        }
        EXPECT_EQ(p.events.front(), "<a");
        EXPECT_EQ(p.events.back(), ">a");
    }
}

TEST(SaxReader, MalformedTextKeepsWhatCameBefore) {
    const std::string xml = "<a>one</a><a>tw";
    Pieces p;
    EXPECT_FALSE(resxml::parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), p.handlers(0)));
    ASSERT_GE(p.chunks.size(), 1u);
    EXPECT_EQ(p.chunks[0], "one");
}

}  // namespace
