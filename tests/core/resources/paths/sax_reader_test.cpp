/*
 * Runs small in-memory XML documents through resxml::parse and checks what reaches the callbacks:
 * text pieces, element events, decoded references, and the result for damaged input or documents
 * that declare entities. The callbacks append to locals or to a Pieces object, which the tests
 * read once parse has returned. The attribute map and the ordered attribute list come through
 * different callbacks, so they are checked in separate parses.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/resources/paths/sax_reader.h"
#include "engine/testing/captures.h"

namespace {

struct Pieces {
    std::vector<std::string> events;
    std::vector<std::string> chunks;
    // The callbacks capture this, so the object must stay alive and in place until the parse is
    // over.
    resxml::SaxHandlers handlers(std::size_t chunk) {
        resxml::SaxHandlers h;
        h.textChunk = chunk;
        h.start = [this](const std::string& n, const resxml::Attributes&) { events.push_back("<" + n); };
        h.end = [this](const std::string& n) { events.push_back(">" + n); };
        h.text = [this](const char* t, std::size_t len) {
            // The text comes as a pointer with a length, so it is copied by length and not read up
            // to a terminator.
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
    // With 0 only the joined text, the non-empty pieces and the event order are checked; 1 and 3
    // also set an upper limit on each piece.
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
        // Pieces that are neither empty nor longer than one byte hold exactly one, so the 21 bytes
        // of text must come in 21 pieces.
        if (chunk == 1) {
            EXPECT_EQ(p.chunks.size(), p.text().size());
        }
        EXPECT_EQ(p.events.front(), "<a");
        EXPECT_EQ(p.events.back(), ">a");
    }
}

// A second root element is not well-formed, and this one is also cut off, so parse fails. Text
// delivered before the error stays delivered; whether "tw" arrives as well is left open.
TEST(SaxReader, MalformedTextKeepsWhatCameBefore) {
    const std::string xml = "<a>one</a><a>tw";
    Pieces p;
    EXPECT_FALSE(resxml::parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), p.handlers(0)));
    ASSERT_GE(p.chunks.size(), 1u);
    EXPECT_EQ(p.chunks[0], "one");
}

bool parseText(const std::string& xml, const resxml::SaxHandlers& h) {
    return resxml::parse(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), h);
}

// Each form is read as an attribute value and as element text. Decoding happens once: "&amp;amp;"
// gives "&amp;", not "&".
TEST(SaxReader, EntitiesAndCharacterReferencesArriveDecoded) {
    struct Case {
        const char* written;
        const char* read;
    } cases[] = {
        {"a &amp; b", "a & b"},
        {"&lt;x&gt;", "<x>"},
        {"&quot;q&quot; &apos;s&apos;", "\"q\" 's'"},
        {"&#x4E2D;&#20013;", "\xE4\xB8\xAD\xE4\xB8\xAD"},
        {"&#38;#38;", "&#38;"},
        {"&amp;amp;", "&amp;"},
        {"\xE4\xB8\xAD&#x41;",
         "\xE4\xB8\xAD"
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        std::string attribute, ordered, text;
        resxml::SaxHandlers h;
        h.start = [&](const std::string&, const resxml::Attributes& a) {
            if (a.count("v")) attribute = a.at("v");
        };
        h.text = [&](const char* t, std::size_t n) { text.append(t, n); };
        ASSERT_TRUE(parseText(std::string("<a v=\"") + c.written + "\">" + c.written + "</a>", h));
        EXPECT_EQ(attribute, c.read);
        EXPECT_EQ(text, c.read);
        resxml::SaxHandlers o;
        o.startOrdered = [&](const std::string&, const resxml::OrderedAttributes& a) {
            if (!a.empty()) ordered = a[0].second;
        };
        ASSERT_TRUE(parseText(std::string("<a v=\"") + c.written + "\"/>", o));
        EXPECT_EQ(ordered, c.read);
    }
}

TEST(SaxReader, DeclaredEntitiesAreRefusedUnread) {
    const std::string secret = ::testing::TempDir() + "sax_reader_secret.txt";
    std::ofstream(secret) << "SECRET";
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    // Each level names the one below it ten times, so l9 would expand to 10^9 copies of "lol",
    // about 3 GB.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + [&] {
            std::string r;
            for (int k = 0; k < 10; ++k) r += "&l" + std::to_string(i - 1) + ";";
            return r;
        }() + "\">";
    laughs += "]><a v=\"&l9;\">&l9;</a>";
    const std::string cases[] = {
        "<!DOCTYPE a [<!ENTITY s SYSTEM \"file://" + secret + "\">]><a v=\"x\">&s;</a>",
        "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><a v=\"x\">y</a>",
        "<!DOCTYPE a SYSTEM \"file://" + secret + "\"><a v=\"x\">&s;</a>",
        laughs,
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml.substr(0, 60));
        eng::testing::LogCapture log;
        std::string read;
        int elements = 0;
        resxml::SaxHandlers h;
        h.start = [&](const std::string&, const resxml::Attributes& a) {
            ++elements;
            for (const auto& [k, v] : a) read += v;
        };
        h.text = [&](const char* t, std::size_t n) { read.append(t, n); };
        EXPECT_FALSE(parseText(xml, h));
        EXPECT_EQ(read.find("SECRET"), std::string::npos);
        // Callbacks may run before the refusal, so a little text such as the attribute "x" is
        // allowed, but no expansion.
        EXPECT_LT(read.size(), 100u);
        resxml::SheetInfo info;
        EXPECT_FALSE(resxml::readSheet(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(), info));
    }
    // The refusals with entity declarations say so.
    eng::testing::LogCapture log;
    // Without callbacks set, the refusal and its log line must still come from the parser itself.
    resxml::SaxHandlers none;
    EXPECT_FALSE(parseText(laughs, none));
    EXPECT_TRUE(log.contains("XML document refused: it declares the entity"));
    std::remove(secret.c_str());
}

}  // namespace
