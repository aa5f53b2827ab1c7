/*
 * Takes layout files through a full cycle: XML text goes into a scratch folder, is read through
 * the shared cache into records found by tag, is compared, and in three tests is written out and
 * read again. The two name tests use no files; they call the lookups and feed single properties
 * straight into records. The cache and the serializer are shared by the whole process, so each
 * test that reads files starts with a scope that purges both at its end. Layouts are cached by
 * file name without folder, so a file written back needs a new name to be parsed at all. Writing
 * also needs the writable folder to be set first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/testing/captures.h"
#include "ui/layout/ui_data.h"
#include "ui/layout/ui_data_cache.h"

namespace {

// The process id keeps parallel runs apart and the counter keeps calls within one run apart, so no
// test finds files left by another. The path ends in a slash, so callers append a file name
// directly.
std::string scratch() {
    static int n = 0;
    std::string d = std::string("/tmp/ui_layout_test_") + std::to_string(getpid()) + "_" + std::to_string(n++) + "/";
    eng::FileAccess::makeDirs(d);
    return d;
}

// Binary mode keeps the bytes exactly as given. The temporary stream is destroyed at the end of
// the statement, which flushes and closes the file before the reader opens it.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Declare this first in a test, so that it is destroyed after the other locals. The destructor
// body runs before the pool member is destroyed, so both purges happen while the release pool
// still exists. Layout pointers taken from the cache should not be used past this scope.
struct CacheScope {
    eng::ReleasePoolScope pool;
    ~CacheScope() {
        CUIDataCache::purgeSharedCache();
        CUIDataSerializerImpl::purgeSharedImpl();
    }
};

// The value text a record writes for a property, or "<none>".
std::string written(const CUIBaseData& r, const std::string& prop) {
    CUIDataOutput out;
    r.OutputData(out);
    for (std::size_t i = 0; i < out.GetDataNum(); ++i)
        if (prop == out.GetName(i)) return out.GetValue(i);
    // The marker tells a property that was left out from one written with an empty value.
    return "<none>";
}

// Each lookup has its own result for a name it does not know: "Sideways" gives 2 for push
// alignment, an empty text alignment gives 1, and node and attribute types give -1. Matching is
// case-sensitive, so "Center" is 1 while "center" is 0. The attribute names must match the
// spelling used in layout files, which is why "SelelctImage" gives 12 and "SelectImage" gives -1.
TEST(UILayoutNames, LookupsTable) {
    struct Row {
        int (*fn)(const char*);
        const char* name;
        int expected;
    } rows[] = {
        {GetUIAnchorTypeByName, "Center", 1},       {GetUIAnchorTypeByName, "center", 0},
        {GetUIDockTypeByName, "RightTop", 2},       {GetUIDockTypeByName, "Middle", 1},
        {GetTextDockTypeByName, "Bottom", 8},       {GetTextDockTypeByName, "bottom", 0},
        {GetTextAlignmentByName, "Right", 2},       {GetTextAlignmentByName, "", 1},
        {GetPushAlignmentByName, "Up", 0},          {GetPushAlignmentByName, "Sideways", 2},
        {GetMenuItemDockTypeByName, "Right", 2},    {GetMenuItemDockTypeByName, nullptr, 0},
        {GetUIListTypeByName, "InMultiColumns", 3}, {GetUIListTypeByName, "InColumn", 0},
        {GetUITextEditTypeByName, "MultiLine", 1},  {GetUITextEditTypeByName, "Multi", 0},
        {GetUINodeTypeByName, "UIBMFont", 17},      {GetUINodeTypeByName, "CUIText_BMFont", -1},
        {GetUINodeTypeByName, "UICustom", 0},       {GetUINodeTypeByName, nullptr, -1},
        {GetUINodeAttrTypeByName, "AnchorType", 0}, {GetUINodeAttrTypeByName, "SelelctImage", 12},
        {GetUINodeAttrTypeByName, "Intence", 54},   {GetUINodeAttrTypeByName, "JosnFile", 61},
        {GetUINodeAttrTypeByName, "AtlasFile", 62}, {GetUINodeAttrTypeByName, "SelectImage", -1},
        {GetUINodeAttrTypeByName, nullptr, -1},
    };
    // Some rows hold a null name, and streaming a null char pointer is undefined, so the message
    // substitutes a text.
    for (const Row& r : rows) EXPECT_EQ(r.fn(r.name), r.expected) << (r.name ? r.name : "(null)");
    // 63 is one past "AtlasFile" at 62, the highest type in the table above, and gives null rather
    // than an empty name.
    EXPECT_EQ(GetUINodeAttrNameByType(63), nullptr);
    EXPECT_STREQ(GetUINodeAttrNameByType(44), "ZOrder");
    CUIData_MapLayer map;
    EXPECT_STREQ(map.GetTypeName(), "UIMapLayer");
    CUIBaseData base;
    EXPECT_STREQ(base.GetTypeName(), "");
}

TEST(UILayoutNames, EncodingsAndTextRules) {
    CUIData_Text t;
    // Boolean text is case-sensitive: lower-case "true" reads as false.
    t.InputData(CUIDataInput("Visible", "true"));
    EXPECT_FALSE(t.visible);
    // Colour parts that are not given become 0, so "r=200" alone yields 200, 0, 0.
    t.InputData(CUIDataInput("TextColor", "r=200"));
    EXPECT_EQ(t.GetColor(UIA_TextColor), (UIColor3{200, 0, 0}));
    // A rim has no slot of its own. It is stored as the text shadow with an angle of -45, and is
    // therefore written under "TextShadow" below.
    t.InputData(CUIDataInput("TextRim", "r=10, g=20, b=30, width=2"));
    const UIPropValue* shadow = t.Value(UIA_TextShadow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color, (UIColor3{10, 20, 30}));
    EXPECT_FLOAT_EQ(shadow->width, 2.0f);
    EXPECT_FLOAT_EQ(shadow->angle, -45.0f);
    EXPECT_EQ(written(t, "TextShadow"), "r=10, g=20, b=30, width=2.000000, angle=-45.000000");
    // A shadow of width 1 is not written; a missing angle keeps the old one.
    t.InputData(CUIDataInput("TextShadow", "r=1, g=2, b=3, width=1.0"));
    EXPECT_EQ(written(t, "TextShadow"), "<none>");
    EXPECT_FLOAT_EQ(t.Value(UIA_TextShadow)->angle, -45.0f);
    // Integers read leniently, unknown properties change nothing.
    CUIData_HeatDisturbSprite h;
    h.InputData(CUIDataInput("Steps", "12abc"));
    h.InputData(CUIDataInput("Angle", "x"));
    h.InputData(CUIDataInput("NoSuch", "1"));
    // Leading digits are enough, so "12abc" gives 12, and text without any digits gives 0.
    EXPECT_EQ(h.GetInt(UIA_Steps), 12);
    EXPECT_EQ(h.GetInt(UIA_Angle), 0);
    // "PushUp" sets the alignment and is never written.
    CUIData_NotePad n;
    n.InputData(CUIDataInput("PushUp", "True"));
    EXPECT_EQ(n.GetInt(UIA_PushAlignment), PUSH_ALIGN_UP);
    EXPECT_EQ(written(n, "PushUp"), "<none>");
    EXPECT_EQ(written(n, "PushAlignment"), "Up");
    // A list keeps none of the texture's properties.
    CUIData_List l;
    l.InputData(CUIDataInput("Image", "a.png"));
    EXPECT_EQ(written(l, "Image"), "<none>");
    // Nothing set the list type here, so a record also writes this default value.
    EXPECT_EQ(written(l, "UIListType"), "InColumns");
}

TEST(UILayoutReader, FixtureCases) {
    CacheScope scope;
    eng::testing::LogCapture log;
    const std::string dir = scratch();
    // The properties of "second" are split around its children, so the reader has to return to the
    // parent's record each time a child closes. The unknown node holds a property and a known
    // child, to show that its whole subtree is passed over.
    put(dir + "Nest.uii",
        "<?xml version=\"1.0\"?>\n<UIWindow PlatformSize=\"w:1136.000000 h:640.000000\">\n"
        " <UINode Type=\"UICustom\" Name=\"first\" Tag=\"7\"><Property Name=\"ZOrder\" Value=\"3\"/></UINode>\n"
        " <UINode Type=\"UITexture\" Name=\"second\">\n"
        "  <Property Name=\"AbsolutePos\" Value=\"x:1.5 y:2\"/>\n"
        "  <UINode Type=\"UIText\" Name=\"inner\"><Property Name=\"Text\" Value=\"hi\"/></UINode>\n"
        "  <Property Name=\"AbsoluteSize\" Value=\"w:10 h:20\"/>\n"
        "  <UINode Type=\"UIWidgetFromTheFuture\" Name=\"odd\">\n"
        "   <Property Name=\"ZOrder\" Value=\"9\"/><UINode Type=\"UICustom\" Name=\"oddchild\"/>\n"
        "  </UINode>\n"
        "  <Property Name=\"ZOrder\" Value=\"5\"/>\n"
        " </UINode>\n"
        " <UINode Type=\"UICustom\" Name=\"last\"/>\n"
        "</UIWindow>\n");
    CUIInterfaceData* d = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Nest.uii");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->readFailed);
    EXPECT_EQ(d->name, "Nest");
    EXPECT_EQ(d->size, eng::Size(1136, 640));
    // The root tags keep file order and are the keys for finding records. They do not come from
    // the "Tag" attribute, which is only logged as undefined further down.
    ASSERT_EQ(d->rootTags.size(), 3u);
    EXPECT_EQ(d->GetUIDataNum(), 4u);  // the unknown node and its child are skipped
    CUIBaseData* first = d->GetUIDataByTag(d->rootTags[0]);
    CUIBaseData* second = d->GetUIDataByTag(d->rootTags[1]);
    CUIBaseData* last = d->GetUIDataByTag(d->rootTags[2]);
    EXPECT_EQ(first->name, "first");
    EXPECT_EQ(first->zOrder, 3);
    // Position and size arrive as two separate properties, one before and one after the "inner"
    // child, and together fill one rectangle.
    EXPECT_EQ(second->rect, eng::Rect(1.5f, 2, 10, 20));
    EXPECT_EQ(second->zOrder, 5);  // a property after the children still applies
    ASSERT_EQ(second->childTags.size(), 1u);
    CUIBaseData* inner = d->GetUIDataByTag(second->childTags[0]);
    EXPECT_EQ(inner->GetString(UIA_Text), "hi");
    // Skipped nodes use up numbers too: first 1, second 2, inner 3, odd 4, oddchild 5, last 6.
    EXPECT_EQ(first->orderInFile, 1);
    EXPECT_EQ(second->orderInFile, 2);
    EXPECT_EQ(inner->orderInFile, 3);
    EXPECT_EQ(last->orderInFile, 6);  // document order counts every node element
    EXPECT_TRUE(log.contains("undefined keyword Tag in node UINode, ui file: Nest"));
    EXPECT_TRUE(log.contains("UIWidgetFromTheFuture"));

    // The same name in another folder is the cached layout.
    eng::FileAccess::makeDirs(dir + "other");
    // The second file has a different size and no nodes, so getting the same pointer back proves
    // that it was not parsed.
    put(dir + "other/Nest.uii", "<UIWindow PlatformSize=\"w:1 h:1\"/>");
    EXPECT_EQ(CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "other/Nest.uii"), d);
    EXPECT_EQ(CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Nest.uii"), d);
    // Without a base name there is nothing to cache under, and the result is null instead of a
    // layout marked as failed.
    EXPECT_EQ(CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + ".uii"), nullptr);
}

TEST(UILayoutReader, MalformedAndMissingFilesAreMarked) {
    CacheScope scope;
    eng::testing::LogCapture log;
    const std::string dir = scratch();
    // The text breaks off inside the closing window tag, after node "a" is complete, so one root
    // is already stored when parsing fails.
    put(dir + "Broken.uii", "<UIWindow PlatformSize=\"w:5 h:6\"><UINode Type=\"UICustom\" Name=\"a\"></UIWin");
    CUIInterfaceData* broken = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Broken.uii");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->readFailed);
    EXPECT_EQ(broken->rootTags.size(), 1u);  // partly filled
    CUIInterfaceData* missing = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Missing.uii");
    // A missing file still yields a layout object. Callers must check readFailed, because a null
    // check alone does not catch it.
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->readFailed);
    EXPECT_TRUE(missing->rootTags.empty());
    EXPECT_TRUE(log.contains("Missing.uii could not be read"));
}

// One row per property of each of the 18 kinds: the text read, and the text
// written back. Names are UTF-8 in files whatever the kind keeps in memory.
struct RoundTripRow {
    const char* type;
    const char* prop;
    const char* text;
    const char* writtenText;
};
// Floats come back with six decimals, so "18" is written as "18.000000", while integers such as
// "-4" stay as they are. Values that a record leaves out when writing, such as a shadow of width
// 1, would fail here, so a new row needs a value that does get written.
const RoundTripRow kRoundTrip[] = {
    {"UICustom", "AnchorType", "Center", "Center"},
    {"UICustom", "DockType", "RightBottom", "RightBottom"},
    {"UICustom", "Enable", "False", "False"},
    {"UITexture", "Image", "\xe5\x9b\xbe\xe7\x89\x87.png", "\xe5\x9b\xbe\xe7\x89\x87.png"},
    {"UITexture", "FlipY", "True", "True"},
    {"UISpriteButton", "SelelctImage", "down.png", "down.png"},
    {"UISpriteButton", "FlipX", "True", "True"},
    {"UIText", "Text", "\xe4\xbd\xa0\xe5\xa5\xbd", "\xe4\xbd\xa0\xe5\xa5\xbd"},
    {"UIText", "Font", "\xe5\xad\x97\xe4\xbd\x93", "\xe5\xad\x97\xe4\xbd\x93"},
    {"UIText", "FontSize", "18", "18.000000"},
    {"UIText", "TextEditType", "MultiLine", "MultiLine"},
    {"UIText", "TextShadow", "r=1, g=2, b=3, width=2.5, angle=30", "r=1, g=2, b=3, width=2.500000, angle=30.000000"},
    {"UIList", "UIListType", "InMatrix", "InMatrix"},
    {"UIList", "UIFile", "\xe9\xa1\xb9.uii", "\xe9\xa1\xb9.uii"},
    {"UIList", "SideBarWidth", "4", "4.000000"},
    {"UISkeleton", "SkeletonFile", "\xe9\xaa\xa8.json", "\xe9\xaa\xa8.json"},
    {"UIEffect", "EffectFile", "fire.plist", "fire.plist"},
    {"UIActionBtn", "Image", "\xe9\x92\xae.png", "\xe9\x92\xae.png"},
    {"UINotePad", "PushAlignment", "Center", "Center"},
    {"UINotePad", "ItemDockType", "Right", "Right"},
    {"UIFloatPad", "FloatSpeed", "12.25", "12.250000"},
    {"UISliderBar", "Progress", "0.5", "0.500000"},
    {"UIMapLayer", "ZOrder", "-4", "-4"},
    {"UIUVAnimation", "SpeedV", "-1", "-1.000000"},
    {"UIHeatDisturbSprite", "Steps", "3", "3"},
    {"UIHeatDisturbSprite", "Intence", "100", "100.000000"},
    {"UISceneDisturbSprite", "DisturbScale", "0.5", "0.500000"},
    {"UIFlowBall", "FifthImage", "f.png", "f.png"},
    {"UISpine", "JosnFile", "\xe9\xbe\x99.json", "\xe9\xbe\x99.json"},
    {"UISpine", "AtlasFile", "d.atlas", "d.atlas"},
    {"UIBMFont", "Font", "\xe6\x95\xb0.fnt", "\xe6\x95\xb0.fnt"},
    {"UIBMFont", "TextColor", "r=9, g=8, b=7", "r=9, g=8, b=7"},
};

TEST(UILayoutReader, RoundTripOfEveryKind) {
    CacheScope scope;
    const std::string dir = scratch();
    // The writable folder is a subfolder of the scratch folder, so the scratch folder itself
    // counts as outside for the refusal checks at the end.
    eng::FileAccess::shared().setWritableFolder(dir + "w");
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UIWindow PlatformSize=\"w:100 h:50\">\n";
    // Each row becomes one root node, so root tag i belongs to row i. The name ends in a two-byte
    // UTF-8 character, which puts non-ASCII names through every kind.
    for (const RoundTripRow& r : kRoundTrip)
        xml += std::string(" <UINode Type=\"") + r.type + "\" Name=\"n_" + r.prop + "\xc3\xa9\"><Property Name=\"" +
               r.prop + "\" Value=\"" + r.text + "\"/></UINode>\n";
    xml += "</UIWindow>\n";
    put(dir + "Trip.uii", xml);
    CUIDataCache* cache = CUIDataCache::sharedDataCache();
    CUIInterfaceData* d = cache->ReadUIInterfaceData(dir + "Trip.uii");
    ASSERT_EQ(d->rootTags.size(), std::size(kRoundTrip));
    for (std::size_t i = 0; i < std::size(kRoundTrip); ++i) {
        CUIBaseData* rec = d->GetUIDataByTag(d->rootTags[i]);
        EXPECT_STREQ(rec->GetTypeName(), kRoundTrip[i].type);
        EXPECT_EQ(written(*rec, kRoundTrip[i].prop), kRoundTrip[i].writtenText)
            << kRoundTrip[i].type << " " << kRoundTrip[i].prop;
    }
    // A relative path is taken from the writable folder, and the "out" folder, which the test
    // never makes, is created on the way. Reading does not add that folder, so the next call
    // spells out the full path.
    ASSERT_TRUE(cache->WriteUIInterfaceData(d, "out/Trip2.uii"));
    CUIInterfaceData* back = cache->ReadUIInterfaceData(dir + "w/out/Trip2.uii");
    // If the cache returned the first layout again, every comparison below would compare it with
    // itself and pass.
    ASSERT_NE(back, d);
    EXPECT_FALSE(back->readFailed);
    EXPECT_EQ(back->size, d->size);
    ASSERT_EQ(back->rootTags.size(), d->rootTags.size());
    for (std::size_t i = 0; i < d->rootTags.size(); ++i) {
        CUIBaseData* a = d->GetUIDataByTag(d->rootTags[i]);
        CUIBaseData* b = back->GetUIDataByTag(back->rootTags[i]);
        EXPECT_EQ(a->name, b->name);
        // The full output is compared by position, defaults included, so the order in which a
        // record writes its properties has to be stable.
        CUIDataOutput oa, ob;
        a->OutputData(oa);
        b->OutputData(ob);
        ASSERT_EQ(oa.GetDataNum(), ob.GetDataNum());
        for (std::size_t k = 0; k < oa.GetDataNum(); ++k) EXPECT_STREQ(oa.GetValue(k), ob.GetValue(k));
    }
    // Writing is confined to the writable folder.
    eng::testing::LogCapture log;
    // A path that climbs out with ".." is refused, and so is an absolute path outside the folder.
    // An absolute path inside it is accepted.
    EXPECT_FALSE(cache->WriteUIInterfaceData(d, "../escape.uii"));
    EXPECT_FALSE(cache->WriteUIInterfaceData(d, dir + "Trip3.uii"));
    EXPECT_TRUE(cache->WriteUIInterfaceData(d, dir + "w/Trip4.uii"));
    EXPECT_TRUE(log.contains("only inside the writable folder"));
}

TEST(UILayoutReader, RimReadsAsShadowAfterRoundTrip) {
    CacheScope scope;
    const std::string dir = scratch();
    // This setting is process-wide and is not put back at the end, so each test that writes sets
    // its own folder.
    eng::FileAccess::shared().setWritableFolder(dir);
    put(dir + "Rim.uii",
        "<UIWindow PlatformSize=\"w:1 h:1\"><UINode Type=\"UIText\" Name=\"t\">"
        "<Property Name=\"TextRim\" Value=\"r=10, g=20, b=30, width=3\"/>"
        "<Property Name=\"TextShadow\" Value=\"r=1, g=1, b=1, width=0.5\"/></UINode></UIWindow>");
    CUIInterfaceData* d = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Rim.uii");
    ASSERT_TRUE(CUIDataCache::sharedDataCache()->WriteUIInterfaceData(d, "Rim2.uii"));
    CUIInterfaceData* back = CUIDataCache::sharedDataCache()->ReadUIInterfaceData(dir + "Rim2.uii");
    // The later shadow of width 0.5 does not displace the rim: the colour 10, 20, 30 and width 3
    // survive both the read and the round trip.
    const UIPropValue* s = back->GetUIDataByTag(back->rootTags[0])->Value(UIA_TextShadow);
    EXPECT_EQ(s->color, (UIColor3{10, 20, 30}));
    EXPECT_FLOAT_EQ(s->width, 3.0f);
}

TEST(UILayoutReader, EscapedAndForbiddenTextsRoundTripUnchanged) {
    CacheScope scope;
    const std::string dir = scratch();
    eng::FileAccess::shared().setWritableFolder(dir);
    CUIDataCache* cache = CUIDataCache::sharedDataCache();
    CUIInterfaceData* d = cache->CreateUIInterfaceData("Escaped");
    d->size = eng::Size(10, 10);
    // The second text already looks like XML entities, so it must be escaped again on writing and
    // decoded just once on reading. The last holds control characters that XML 1.0 forbids and
    // bytes that are not UTF-8.
    const std::string texts[] = {
        "a & b",
        "<\"q\" 'x'> &amp; &#38;",
        "\xe4\xb8\xad\xe6\x96\x87",
        "bell\x07 gbk\xD6\xD0 esc\x1b.",
    };
    // The same text serves as node name and as property, so both ways of writing are covered. A
    // parent of -1 makes the record a root.
    for (const std::string& t : texts) {
        CUIBaseData* rec = CUIDataCache::CreateUIDataByType(UI_NODE_TEXT);
        rec->name = t;
        rec->SetString(UIA_Text, t);
        d->AddUIData(rec, -1);
    }
    std::string first;
    // Each round writes what the previous one read, so an escaping error would build up, for
    // example from "&amp;" to "&amp;amp;".
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round needs its own name, or the cache would hand back the layout of an earlier
        // round.
        const std::string name = "Escaped" + std::to_string(round) + ".uii";
        ASSERT_TRUE(cache->WriteUIInterfaceData(d, name));
        std::ifstream f(dir + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (round == 0) {
            first = bytes;
            EXPECT_NE(bytes.find("Value=\"a &amp; b\""), std::string::npos) << bytes;
        }
        // Round 0 compares the bytes with themselves; the real checks are rounds 1 and 2.
        EXPECT_EQ(bytes, first);
        d = cache->ReadUIInterfaceData(dir + name);
        ASSERT_FALSE(d->readFailed);
        ASSERT_EQ(d->rootTags.size(), std::size(texts));
        CUIBaseData* rec = d->GetUIDataByTag(d->rootTags[0]);
        EXPECT_EQ(rec->name, "a & b");
        EXPECT_EQ(written(*rec, "Text"), "a & b");
        EXPECT_EQ(written(*d->GetUIDataByTag(d->rootTags[1]), "Text"), "<\"q\" 'x'> &amp; &#38;");
        EXPECT_EQ(written(*d->GetUIDataByTag(d->rootTags[2]), "Text"), "\xe4\xb8\xad\xe6\x96\x87");
        // Each forbidden character or invalid byte becomes one U+FFFD, so the two bytes after
        // "gbk" give two of them. This happens on the first write, and the replaced text then
        // stays the same in later rounds.
        EXPECT_EQ(written(*d->GetUIDataByTag(d->rootTags[3]), "Text"),
                  "bell\xEF\xBF\xBD gbk\xEF\xBF\xBD\xEF\xBF\xBD esc\xEF\xBF\xBD.");
    }
}

}  // namespace
