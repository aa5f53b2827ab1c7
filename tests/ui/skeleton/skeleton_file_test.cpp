/*
 * Checks that skeleton files are read, cached and written without loss. Tests read fixtures from
 * the data folder either straight through the shared serializer, which fills a fresh skeleton, or
 * through the shared cache, which files the result under the bare file name. Written files land in
 * a scratch folder that belongs to the running test, are read back and compared field by field
 * with the skeleton they came from. The skin of a skeleton goes by the name it was read under, so
 * a copy of hero.sdp saved as copy.sdp has the skin "copy". Serializer and cache are process-wide,
 * so they are purged after each fixture test.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "engine/data/file_access.h"
#include "engine/testing/captures.h"
#include "ui/skeleton/skeleton_data_cache.h"

namespace {

// Ends in a slash because file names are appended to it directly.
const std::string kData = std::string(GAME_SOURCE_DIR) + "/tests/ui/skeleton/data/";
const char* const kHeadGbk = "\xCD\xB7\xB2\xBF";  // the node name of the fixture, in GBK

// Gives each test its own writable folder and puts the shared state back afterwards.
class SkeletonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The name of the running test keeps the files of one test from being mistaken for those
        // of another. The closing slash matters, since tests build paths as m_out + "copy.sdp".
        m_out = std::string(GAME_BINARY_DIR) + "/skeleton_scratch/" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        eng::FileAccess::makeDirs(m_out);
        // Saved before it is replaced, so that TearDown can put the former folder back.
        m_savedWritable = eng::FileAccess::shared().writableFolder();
        eng::FileAccess::shared().setWritableFolder(m_out);
    }
    // Without the purges a skeleton cached by one test would be handed to the next, and checks
    // such as Count() being 1 would depend on the order of the tests.
    void TearDown() override {
        CSkeletonDataCache::purgeSharedCache();
        CSkeletonDataSerializerImpl::purgeSharedImpl();
        eng::FileAccess::shared().setWritableFolder(m_savedWritable);
    }
    // The instance is asked for on each call and not stored, because TearDown destroys it between
    // tests.
    static CSkeletonDataCache& cache() { return *CSkeletonDataCache::sharedSkeletonDataCache(); }
    static CSkeletonDataSerializerImpl& io() {
        return *CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl();
    }
    // A fresh skeleton read from a fixture (not through the cache).
    eng::Ref<CSkeletonKeyFrameData> read(const std::string& file, bool* ok = nullptr) {
        auto s = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
        // The stem of the file name becomes both the skeleton's name and the name its skin is
        // looked up by: "…/hero.sdp" gives "hero".
        s->name = CSkeletonDataSerializerImpl::GetNameFromPath(file, ".sdp");
        bool r = io().ReadSkeletonParts(s.get(), file, s->name);
        // A read counts as good when it returns true and the serializer has no failure noted. The
        // note lives in the shared serializer and speaks of the latest read, so it has to be asked
        // before another one starts.
        if (ok) *ok = r && !io().LastReadFailed();
        // The cache is bypassed here, so this step has to be done by hand before childTags and
        // rootTags are looked at.
        s->RefreshNodeTierInfo();
        return s;
    }
    std::string m_out, m_savedWritable;
};

// Every value the fixture holds, as read.
TEST_F(SkeletonFiles, ReadsEverySectionOfTheFixture) {
    bool ok = false;
    auto s = read(kData + "hero.sdp", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s->totalFrames, 30u);
    EXPECT_EQ(s->frameRate, 30);
    ASSERT_EQ(s->GetSpriteKeyFrameDataNum(), 3u);
    CSpriteKeyFrameData* body = s->GetSpriteKeyFrameDataByIndex(0);
    CSpriteKeyFrameData* head = s->GetSpriteKeyFrameDataByIndex(1);
    CSpriteKeyFrameData* glow = s->GetSpriteKeyFrameDataByIndex(2);
    EXPECT_EQ(body->name, "body");
    EXPECT_EQ(head->name, kHeadGbk);
    // Lookup by name compares the same GBK bytes that were read; the name is not turned into
    // UTF-8.
    EXPECT_EQ(s->GetSpriteKeyFrameDataByName(kHeadGbk), head);
    EXPECT_EQ(body->type, 0);
    EXPECT_EQ(head->type, 1);
    EXPECT_EQ(glow->type, 3);
    // Tags 1 and 2 name tag 0 as parent, so 0 is the one root and holds both as children.
    EXPECT_EQ(s->rootTags, (std::vector<int>{0}));
    EXPECT_EQ(body->childTags, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(body->anchorPoint.x, 0.5f);
    EXPECT_FLOAT_EQ(body->anchorPoint.y, 0.25f);
    EXPECT_EQ(body->totalFrames, 30u);
    ASSERT_EQ(body->GetKeyFrameDataNum(), 2u);
    // The argument is a frame number and not an index: body has two keys, and the second stands on
    // frame 30.
    CKeyFrameData* k = body->GetKeyFrameData(30u);
    ASSERT_NE(k, nullptr);
    EXPECT_FLOAT_EQ(k->position.x, 30);
    EXPECT_FLOAT_EQ(k->scaleY, 0.5f);
    EXPECT_FLOAT_EQ(k->skewY, -2);
    EXPECT_FLOAT_EQ(k->rotation, 90);
    EXPECT_EQ(k->green, 128);
    EXPECT_EQ(k->blue, 64);
    EXPECT_EQ(k->opacity, 0);
    // Visibility and opacity are kept apart: this key is hidden and still holds its opacity of
    // 200.
    EXPECT_FALSE(head->GetKeyFrameData(0u)->visible);
    EXPECT_EQ(head->GetKeyFrameData(0u)->opacity, 200);
    EXPECT_EQ(body->GetKeyFrameAnimationNum("hero"), 2u);
    EXPECT_EQ(body->GetKeyFrameAnimationByFrame("hero", 10)->imageName, "green.png");
    EXPECT_EQ(head->textureUnit, "mask.png");
    EXPECT_FLOAT_EQ(head->uSpeed, 0.5f);
    EXPECT_FLOAT_EQ(head->vSpeed, 2);
    EXPECT_FLOAT_EQ(head->speed, 0.2f) << "type 1 reads only its two speeds";
    EXPECT_EQ(glow->textureUnit, "white.png");
    EXPECT_EQ(glow->steps, 4);
    EXPECT_EQ(glow->angle, 9);
    EXPECT_FLOAT_EQ(glow->intence, 300);
    EXPECT_FLOAT_EQ(glow->emboss, 0.6f);
}

// Each block reads a fixture with one kind of damage and pins what survives. Apart from broken
// XML, damage costs the data concerned and leaves the rest of the skeleton usable.
TEST_F(SkeletonFiles, DamagedFixtures) {
    {  // no skin section: no skin frames
        bool ok = false;
        auto s = read(kData + "no_skin.sdp", &ok);
        EXPECT_TRUE(ok);
        for (const auto& n : s->nodes) EXPECT_EQ(n->GetKeyFrameAnimationNum("no_skin"), 0u);
        // The keys come from another section, so losing the skins does not touch them.
        EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(0)->GetKeyFrameDataNum(), 2u);
    }
    {  // two "FrameData" on one frame fill one key, the later values win
        auto s = read(kData + "duplicate_frame.sdp");
        CSpriteKeyFrameData* body = s->GetSpriteKeyFrameDataByTag(0);
        // Two keys and not three: the repeated frame did not add an entry, and x is 7 from the
        // later of the two.
        ASSERT_EQ(body->GetKeyFrameDataNum(), 2u);
        EXPECT_FLOAT_EQ(body->GetKeyFrameData(0u)->position.x, 7);
        EXPECT_FLOAT_EQ(body->GetKeyFrameData(0u)->scaleX, 1);
        EXPECT_EQ(body->GetKeyFrameData(0u)->opacity, 255);
    }
    {  // no "ScaleX": 0, not 1; no "Opacity": the default 255
        auto s = read(kData + "no_scale_opacity.sdp");
        CKeyFrameData* k = s->GetSpriteKeyFrameDataByTag(1)->GetKeyFrameData(0u);
        EXPECT_EQ(k->scaleX, 0);
        // A missing attribute affects its own value alone; ScaleY beside it is still read.
        EXPECT_EQ(k->scaleY, 1);
        EXPECT_EQ(k->opacity, 255);
    }
    {  // surplus "NodeData", "KeyFrameAnim" and "FrameData" for no node
        bool ok = false;
        auto s = read(kData + "surplus.sdp", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(s->GetSpriteKeyFrameDataNum(), 3u);
        // Data for a tag that the tree does not name is passed over and does not create a node.
        EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(9), nullptr);
        EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(2)->GetKeyFrameDataNum(), 2u);
    }
    {  // a parent cycle reads as written (the sprite copes with it)
        auto s = read(kData + "parent_cycle.sdp");
        EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(1)->parentTag, 2);
        // Tag 0 names itself as parent, and tag 1 names tag 2. Neither is mended on reading, and
        // no node is taken for a root, hence the empty rootTags.
        EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(0)->parentTag, 0);
        EXPECT_TRUE(s->rootTags.empty());
    }
    {  // truncated text: the parse fails
        // Starts as true so that the check below passes only if the read itself reports the
        // failure.
        bool ok = true;
        read(kData + "truncated.sdp", &ok);
        EXPECT_FALSE(ok);
    }
}

// Names that leave the resource folders never become file reads.
TEST_F(SkeletonFiles, NamesFromDataMustBeContainedPaths) {
    // Has to exist before the read, because the message it looks for is logged while the file is
    // parsed.
    eng::testing::LogCapture log;
    auto s = read(kData + "escaping_names.sdp");
    // The skin frame itself stays, with its image name emptied. A proper name in the same file,
    // red.png below, is untouched, so one bad name does not cost the others.
    EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(1)->GetKeyFrameAnimationByFrame("escaping_names", 0)->imageName, "");
    EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(1)->textureUnit, "");
    EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(0)->GetKeyFrameAnimationByFrame("escaping_names", 0)->imageName, "red.png");
    EXPECT_TRUE(log.contains("leaves the resource folders"));
    // Escaped names arrive decoded.
    ASSERT_NE(s->GetSpriteKeyFrameDataByName("a&b"), nullptr);
    EXPECT_EQ(s->GetSpriteKeyFrameDataByName("a&b")->tag, 2);
    EXPECT_EQ(s->GetSpriteKeyFrameDataByTag(0)->GetKeyFrameAnimationByFrame("escaping_names", 10)->imageName,
              "g&nA.png");
}

// Follows one skeleton through the cache: found again under another path, kept apart from failed
// loads, stripped of its images when unused and finally removed.
TEST_F(SkeletonFiles, CacheKeysAndFailedReads) {
    CSkeletonKeyFrameData* byPath = cache().LoadSkeletonParts(kData + "hero.sdp");
    ASSERT_NE(byPath, nullptr);
    // From here on bare file names resolve against the fixture folder. The cache key is the stem,
    // so "hero.sdp" gives the very object that was loaded by its full path.
    eng::FileAccess::shared().setResourceRoot(kData);
    std::string name;
    EXPECT_EQ(cache().LoadSkeletonParts("hero.sdp", &name), byPath);
    EXPECT_EQ(name, "hero");
    EXPECT_EQ(byPath->name, "hero");
    // A path that yields no name, through a wrong extension or by being empty, gives null. That
    // differs from the loop below, where the name is fine but the file is not, and an empty
    // skeleton comes back.
    EXPECT_EQ(cache().LoadSkeletonParts("hero.xml"), nullptr);
    EXPECT_EQ(cache().LoadSkeletonParts(""), nullptr);
    // Centres are built on load.
    EXPECT_FLOAT_EQ(byPath->GetSpriteKeyFrameDataByTag(0)->centerPoint.x, 15);

    // A missing or unparsable file gives an empty skeleton that is not kept.
    eng::ReleasePoolScope pool;
    for (const char* f : {"absent.sdp", "truncated.sdp"}) {
        CSkeletonKeyFrameData* s = cache().LoadSkeletonParts(f);
        ASSERT_NE(s, nullptr) << f;
        EXPECT_EQ(s->GetSpriteKeyFrameDataNum(), 0u) << f;
        EXPECT_EQ(cache().GetSkeletonData(CSkeletonDataSerializerImpl::GetNameFromPath(f, ".sdp")), nullptr) << f;
    }
    // Just hero: the two failed loads left no entry, so a later call may try the file again.
    EXPECT_EQ(cache().Count(), 1u);

    // ClearUnusedRes drops frames only of skeletons nobody else holds.
    auto tex = eng::Ref<eng::Texture>::adopt(new eng::Texture());
    // The test keeps its own reference to the frame, so the pointer compared below stays valid
    // after the skeleton has let go of it.
    auto frame = eng::Ref<eng::SpriteFrame>::adopt(new eng::SpriteFrame(tex.get(), eng::FrameRect{0, 0, 1, 1}));
    CKeyFrameAnimation* img = byPath->GetSpriteKeyFrameDataByTag(0)->GetKeyFrameAnimationByFrame("hero", 0);
    img->SetSpriteFrame(frame.get());
    {
        // A second holder beside the cache makes the skeleton count as used. The reference ends
        // with this block, and the same call after it drops the image.
        eng::Ref<CSkeletonKeyFrameData> held(byPath);
        cache().ClearUnusedRes();
        EXPECT_EQ(img->GetSpriteFrame(), frame.get());
    }
    cache().ClearUnusedRes();
    EXPECT_EQ(img->GetSpriteFrame(), nullptr);
    EXPECT_EQ(cache().GetSkeletonData("hero"), byPath) << "the skeleton stays cached";
    // Nothing else holds the skeleton by now, so byPath and img must not be used after this line.
    cache().RemoveSketetonData("hero");
    EXPECT_EQ(cache().Count(), 0u);
    EXPECT_EQ(cache().CreateSkeletonData("made")->name, "made");
    cache().RemoveAllSketetonData();
    EXPECT_EQ(cache().Count(), 0u);
}

// Compares two skeletons in list order. The skin names are passed separately because each side
// files its skin under its own name, such as "hero" and "copy". Both sides need
// RefreshNodeTierInfo first, since childTags are compared. Floats are compared exactly, so the
// written text must give back the same value and not a near one. A failed ASSERT leaves this
// helper but not the test that called it.
void expectSameSkeleton(const CSkeletonKeyFrameData& a, const CSkeletonKeyFrameData& b, const std::string& skinA,
                        const std::string& skinB) {
    EXPECT_EQ(a.totalFrames, b.totalFrames);
    EXPECT_EQ(a.frameRate, b.frameRate);
    // Fatal, because the loop takes its bound from a and indexes b with it. The counts of keys and
    // skin frames below are guarded for the same reason.
    ASSERT_EQ(a.GetSpriteKeyFrameDataNum(), b.GetSpriteKeyFrameDataNum());
    for (std::size_t i = 0; i < a.GetSpriteKeyFrameDataNum(); ++i) {
        const CSpriteKeyFrameData& x = *a.GetSpriteKeyFrameDataByIndex(i);
        const CSpriteKeyFrameData& y = *b.GetSpriteKeyFrameDataByIndex(i);
        EXPECT_EQ(x.tag, y.tag);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.parentTag, y.parentTag);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.childTags, y.childTags);
        EXPECT_EQ(x.anchorPoint.x, y.anchorPoint.x);
        EXPECT_EQ(x.textureUnit, y.textureUnit);
        EXPECT_EQ(x.uSpeed, y.uSpeed);
        EXPECT_EQ(x.steps, y.steps);
        EXPECT_EQ(x.frequency, y.frequency);
        EXPECT_EQ(x.emboss, y.emboss);
        ASSERT_EQ(x.GetKeyFrameDataNum(), y.GetKeyFrameDataNum());
        for (std::size_t j = 0; j < x.GetKeyFrameDataNum(); ++j) {
            const CKeyFrameData& p = *x.GetKeyFrameDataByIndex(j);
            const CKeyFrameData& q = *y.GetKeyFrameDataByIndex(j);
            EXPECT_EQ(p.frame, q.frame);
            EXPECT_EQ(p.position.x, q.position.x);
            EXPECT_EQ(p.position.y, q.position.y);
            EXPECT_EQ(p.scaleX, q.scaleX);
            EXPECT_EQ(p.skewY, q.skewY);
            EXPECT_EQ(p.rotation, q.rotation);
            EXPECT_EQ(p.green, q.green);
            EXPECT_EQ(p.opacity, q.opacity);
            EXPECT_EQ(p.visible, q.visible);
        }
        // A node without frames in the skin counts 0 on both sides and passes.
        ASSERT_EQ(x.GetKeyFrameAnimationNum(skinA), y.GetKeyFrameAnimationNum(skinB));
        for (std::size_t j = 0; j < x.GetKeyFrameAnimationNum(skinA); ++j) {
            EXPECT_EQ(x.GetKeyFrameAnimationByIndex(skinA, j)->frame, y.GetKeyFrameAnimationByIndex(skinB, j)->frame);
            EXPECT_EQ(x.GetKeyFrameAnimationByIndex(skinA, j)->imageName,
                      y.GetKeyFrameAnimationByIndex(skinB, j)->imageName);
        }
    }
}

// Asks a second parser, independent of the serializer, whether a written file is well-formed XML.
// It says nothing about the content. XML_PARSE_NONET keeps libxml2 off the network, and the
// returned document belongs to the caller, who must free it.
bool libxmlReads(const std::string& path) {
    xmlDocPtr d = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (!d) return false;
    xmlFreeDoc(d);
    return true;
}

// Writing then reading gives equal data, whole and section by section, and
// under a decimal-comma locale as well.
TEST_F(SkeletonFiles, WriteThenReadGivesEqualData) {
    auto original = read(kData + "hero.sdp");
    // The second argument picks the skin to write. The relative path ends up under the writable
    // folder, which is why the file is found at m_out + "copy.sdp" next.
    ASSERT_EQ(io().WriteSkeletonParts(original.get(), "hero", "copy.sdp"), 1);
    ASSERT_TRUE(libxmlReads(m_out + "copy.sdp"));
    auto copy = read(m_out + "copy.sdp");
    expectSameSkeleton(*original, *copy, "hero", "copy");

    // Section by section: tree, then action, then skin, then extra into one
    // skeleton, in the order the whole file holds them.
    ASSERT_EQ(io().WriteSkeletonTree(original.get(), "tree.sdp"), 1);
    ASSERT_EQ(io().WriteSkeletonAction(original.get(), "action.sdp"), 1);
    ASSERT_EQ(io().WriteSkeletonSkin(original.get(), "hero", "skin.sdp"), 1);
    ASSERT_EQ(io().WriteSkeletonExtra(original.get(), "extra.sdp"), 1);
    auto parts = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
    for (const char* f : {"tree.sdp", "action.sdp", "skin.sdp", "extra.sdp"}) {
        EXPECT_TRUE(libxmlReads(m_out + f)) << f;
        // Each file alone would empty the node list: fill a scratch skeleton
        // per file and check the sections one at a time instead.
        auto one = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
        EXPECT_TRUE(io().ReadSkeletonParts(one.get(), m_out + f, "hero"));
        EXPECT_FALSE(io().LastReadFailed()) << f;
        // The tree file is the one that creates nodes. The other three then describe nodes this
        // scratch skeleton does not have, which is accepted just as in surplus.sdp.
        if (std::string(f) == "tree.sdp") {
            ASSERT_EQ(one->GetSpriteKeyFrameDataNum(), 3u);
            EXPECT_EQ(one->GetSpriteKeyFrameDataByIndex(1)->name, kHeadGbk);
            EXPECT_EQ(one->GetSpriteKeyFrameDataByTag(2)->parentTag, 0);
        }
    }
    {
        // The four section files put together under one root read back as
        // the original.
        std::string joined = "<SkeletonParts version=\"1.0\">";
        for (const char* f : {"tree.sdp", "action.sdp", "skin.sdp", "extra.sdp"}) {
            eng::Bytes b = eng::FileAccess::shared().readFile(m_out + f);
            std::string text(b.begin(), b.end());
            // Cuts off the XML declaration up to and including its "?>", as XML allows one only at
            // the very start of a document and four would otherwise end up inside the root
            // element.
            joined += text.substr(text.find("?>") + 2);
        }
        joined += "</SkeletonParts>";
        auto whole = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
        ASSERT_TRUE(io().ReadSkeletonText(whole.get(), reinterpret_cast<const unsigned char*>(joined.data()),
                                          joined.size(), "joined"));
        // ReadSkeletonText is called directly here, so the step that read() performs for the
        // others has to be repeated before comparing childTags.
        whole->RefreshNodeTierInfo();
        expectSameSkeleton(*original, *whole, "hero", "joined");
    }
    {
        // The whole text from memory equals what was saved.
        std::string text = io().WriteSkeletonPartsText(original.get(), "hero");
        eng::Bytes saved = eng::FileAccess::shared().readFile(m_out + "copy.sdp");
        EXPECT_EQ(text, std::string(saved.begin(), saved.end()));
    }

    // A decimal-comma locale changes nothing in the file or in reading it.
    const char* prev = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the text returned by setlocale may be overwritten by the next call
    // to it.
    std::string keep = prev ? prev : "C";
    // The C library looks for locales under LOCPATH while setlocale runs. It is unset right after,
    // so that later lookups are not affected.
    setenv("LOCPATH", TEST_LOCALE_DIR, 1);  // the build's own decimal-comma locale
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    if (comma) {
        // Proves that the locale really uses a comma; otherwise the checks below would pass
        // without testing anything.
        ASSERT_EQ(*std::localeconv()->decimal_point, ',');
        ASSERT_EQ(io().WriteSkeletonParts(original.get(), "hero", "comma.sdp"), 1);
        auto again = read(m_out + "comma.sdp");
        // Restored after both the write and the read, so that both ran under the comma, and before
        // the comparison and the rest of the run.
        std::setlocale(LC_NUMERIC, keep.c_str());
        expectSameSkeleton(*original, *again, "hero", "comma");
        eng::Bytes a = eng::FileAccess::shared().readFile(m_out + "comma.sdp");
        eng::Bytes b = eng::FileAccess::shared().readFile(m_out + "copy.sdp");
        // Byte for byte the file written before the switch, so one half is written as 0.5 and not
        // as 0,5.
        EXPECT_EQ(a, b);
    } else {
        std::setlocale(LC_NUMERIC, keep.c_str());
        // Without a comma locale installed, at least the reader is pinned.
        EXPECT_FLOAT_EQ(CSkeletonDataSerializerImpl::StrToFloat("0.5"), 0.5f);
    }
}

// Success is 1 and refusal 0. The second case is refused although "sub/../ok2.sdp" would resolve
// to a place inside the folder.
TEST_F(SkeletonFiles, WritesOnlyUnderTheWritableFolder) {
    auto s = read(kData + "hero.sdp");
    struct Case {
        std::string path;
        int result;
    } cases[] = {
        {"ok.sdp", 1}, {"sub/../ok2.sdp", 0}, {"../escape.sdp", 0}, {"/tmp/escape.sdp", 0}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(io().WriteSkeletonParts(s.get(), "hero", c.path), c.result) << c.path;
    EXPECT_EQ(io().WriteSkeletonParts(s.get(), "hero", m_out + "abs.sdp"), 1) << "an absolute path inside";
    EXPECT_EQ(io().WriteSkeletonParts(nullptr, "hero", "n.sdp"), 0);
    // The scratch folder lies one level below skeleton_scratch, so this is where "../escape.sdp"
    // would have landed.
    EXPECT_FALSE(eng::FileAccess::exists(std::string(GAME_BINARY_DIR) + "/skeleton_scratch/escape.sdp"));

    // The cache saves cached skeletons only.
    EXPECT_EQ(cache().SaveSkeletonParts("hero", "c.sdp"), 0);
    ASSERT_NE(cache().LoadSkeletonParts(kData + "hero.sdp"), nullptr);
    EXPECT_EQ(cache().SaveSkeletonParts("hero", "c.sdp"), 1);
    EXPECT_EQ(cache().SaveSkeletonTree("hero", "t.sdp"), 1);
    EXPECT_EQ(cache().SaveSkeletonAction("hero", "a.sdp"), 1);
    EXPECT_EQ(cache().SaveSkeletonSkin("hero", "s.sdp"), 1);
    EXPECT_EQ(cache().SaveSkeletonExtra("hero", "e.sdp"), 1);
    auto back = read(m_out + "c.sdp");
    expectSameSkeleton(*s, *back, "hero", "c");
}

// Needs no fixture, as the helpers are static. Both slash and backslash end a folder, and the name
// stops at the extension even if more follows: "hero.sdp.bak" gives "hero". Without the extension
// in the last part of the path the name is empty, so "dir.sdp/file" gives "".
TEST(SkeletonFileHelpers, NamesAndNumbers) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"a/b/hero.sdp", "hero"}, {"c:\\x\\hero.sdp", "hero"}, {"hero.sdp.bak", "hero"}, {"hero.xml", ""}, {"", ""},
        {"dir.sdp/file", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CSkeletonDataSerializerImpl::GetNameFromPath(c.path, ".sdp"), c.name) << c.path;
    // A null text counts as 0, for floats below as well.
    EXPECT_EQ(CSkeletonDataSerializerImpl::StrToInt(nullptr), 0);
    EXPECT_EQ(CSkeletonDataSerializerImpl::StrToInt("-12"), -12);
    EXPECT_EQ(CSkeletonDataSerializerImpl::StrToFloat(nullptr), 0);
    EXPECT_FLOAT_EQ(CSkeletonDataSerializerImpl::StrToFloat("2.25"), 2.25f);
}

}  // namespace
