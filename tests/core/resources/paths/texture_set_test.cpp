#include <gtest/gtest.h>

#include "res_fixture.h"

using namespace restest;

namespace {
std::string sheet(const std::vector<std::string>& frames, const std::string& texture) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const auto& f : frames) s += "<key>" + f + "</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>";
    s += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>" +
         texture + "</string></dict></dict></plist>";
    return s;
}
}  // namespace

// Guards set precedence: sheets of the resource map fill the global set or,
// by folder, a language set; the global set wins; a frame only in another
// language's set is not found.
TEST_F(ResTree, TextureSetsFromResourceMap) {
    write(root + "ui/common.plist", sheet({"btn.png", "bg.png", "tab.png"}, "common.png"));
    write(root + "font/chs/chs.plist", sheet({"title.png", "btn.png"}, "chs.png"));
    write(root + "resourceMap.txt", "common.plist|ui/\nchs.plist|font/chs/\n");
    write(root + "MultilingualConfig.txt", "INT\tSTRING\n0\ten\n1\tzh-Hans\n");
    CCResPathManager* m = startPathMode();
    CCTextrueSetManager* t = CCTextrueSetManager::sharedManager();
    EXPECT_EQ(t->GetTextrueSet("btn.png"), "ui/common.plist");
    EXPECT_EQ(t->GetTextrueSet("title.png"), "");
    m->SetLanguage("zh-Hans");
    EXPECT_EQ(t->GetTextrueSet("title.png"), "font/chs/chs.plist");
    EXPECT_EQ(t->GetTextrueSet("btn.png"), "ui/common.plist");
    EXPECT_EQ(t->SheetForFrameFile("any/dir/title.png"), "font/chs/chs.plist");
    EXPECT_EQ(t->GetTextrueSet(nullptr), "");
    std::vector<std::string> list;
    t->GetTextrueList("ui/common.plist", list);
    EXPECT_EQ(list, (std::vector<std::string>{"bg.png", "btn.png", "tab.png"}));
    t->RemoveTextrueSet("ui/common.plist");
    list.clear();
    t->GetTextrueList("ui/common.plist", list);
    EXPECT_EQ(list, (std::vector<std::string>{"btn.png", "tab.png"}));
}

// Guards the nearest-filter list: lines split at LF and CR, the last line
// counts without a terminator, and no name keeps a line end.
TEST_F(ResTree, NearestFilterList) {
    struct Case {
        const char* text;
        std::vector<const char*> in, out;
    } cases[] = {{"a.png\nb.png", {"a.png", "b.png"}, {"b.png\n"}},
                 {"a.png\r\n\r\nb.png\n", {"a.png", "b.png"}, {"b.png\n", "a.png\r", ""}}};
    for (const Case& k : cases) {
        write(root + "TextureFilterNearest.txt", k.text);
        CCTextrueSetManager* t = CCTextrueSetManager::sharedManager();
        t->LoadTextureFilterConfig("TextureFilterNearest.txt");
        for (const char* n : k.in) EXPECT_TRUE(t->IsTextureFilterNearest(n)) << n;
        for (const char* n : k.out) EXPECT_FALSE(t->IsTextureFilterNearest(n)) << n;
    }
    CCTextrueSetManager::sharedManager()->LoadTextureFilterConfig("");
    EXPECT_FALSE(CCTextrueSetManager::sharedManager()->IsTextureFilterNearest("a.png"));
    EXPECT_FALSE(CCTextrueSetManager::sharedManager()->IsTextureFilterNearest(nullptr));
}

// Guards the configuration file: what is exported imports back the same
// (bare sheet names), language sections stay separate, and the list file
// holds each sheet once, sorted.
TEST_F(ResTree, ConfigurationRoundTrip) {
    CCTextrueSetManager* t = CCTextrueSetManager::sharedManager();
    t->AddTexturePList("b.png", "ui/z.plist", nullptr);
    t->AddTexturePList("a.png", "ui/y.plist", nullptr);
    t->AddTexturePList("c.png", "ui/y.plist", nullptr);
    t->AddTexturePList("t.png", "font/fr/fr.plist", "fr");
    t->AddTexturePList("a&b<\"c\">.png", "ui/x&y.plist", nullptr);  // escaped when written, decoded when read
    const std::string xml = root + "TexturePListConfig.xml";
    ASSERT_EQ(t->ExportTexturePListXML(xml.c_str()), 1);
    const std::string list = root + "sets.txt";
    ASSERT_EQ(t->ExportTexturePListConfig(list.c_str()), 1);
    std::ifstream lf(list);
    std::string listText((std::istreambuf_iterator<char>(lf)), std::istreambuf_iterator<char>());
    EXPECT_EQ(listText, "x&y.plist\ny.plist\nz.plist\n");
    t->Clear();
    t->ImportTexturePListXML(xml.c_str());
    EXPECT_EQ(t->GetTextrueSet("b.png"), "z.plist");
    EXPECT_EQ(t->GetTextrueSet("c.png"), "y.plist");
    EXPECT_EQ(t->GetTextrueSet("t.png"), "");
    EXPECT_EQ(t->GetTextrueSet("a&b<\"c\">.png"), "x&y.plist");
    CCResPathManager* m = CCResPathManager::sharedManager();
    write(root + "MultilingualConfig.txt", "INT\tSTRING\n0\ten\n1\tfr\n");
    m->LoadMultilingualConfig("MultilingualConfig.txt");
    m->SetLanguage("fr");
    EXPECT_EQ(t->GetTextrueSet("t.png"), "fr.plist");
    // A damaged file loads what came before the damage and nothing crashes.
    write(xml, "<TextureSet><Global><PListSet TextureName=\"q.png\" PlistName=\"q.plist\"/><Broken");
    t->ImportTexturePListXML(xml.c_str());
    EXPECT_EQ(t->GetTextrueSet("q.png"), "q.plist");
    EXPECT_EQ(t->GetTextrueSet("b.png"), "");
}
