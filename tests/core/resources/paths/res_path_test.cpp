#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "core/tab/tab.h"
#include "engine/base/main_queue.h"
#include "engine/testing/captures.h"
#include "res_fixture.h"

using namespace restest;

// Guards the resource map rules: later lines win, only LF-terminated lines
// count (a CR stays in the folder), lines without "|" register nothing, and
// folders that leave the resource tree are refused.
TEST_F(ResTree, ResourceMapRules) {
    eng::testing::LogCapture log;
    write(root + "resourceMap.txt",
          "a.png|img/\nicon.png|ui/\r\ndup.txt|one/\ndup.txt|two/\nevil.txt|../../etc/\nabs.txt|/etc/"
          "\nnobar\nlast.txt|x/");
    CCResPathManager* m = startPathMode();
    struct Case {
        const char* name;
        const char* folder;  // null: not registered
    } cases[] = {{"a.png", "img/"},    {"icon.png", "ui/\r"}, {"dup.txt", "two/"},  {"evil.txt", nullptr},
                 {"abs.txt", nullptr}, {"nobar", nullptr},    {"last.txt", nullptr}};
    for (const Case& k : cases) {
        auto f = m->GetResPath(k.name);
        if (k.folder) {
            ASSERT_TRUE(f) << k.name;
            EXPECT_EQ(*f, k.folder) << k.name;
        } else {
            EXPECT_FALSE(f) << k.name;
        }
    }
    EXPECT_TRUE(log.contains("leaves the resource tree"));
    EXPECT_FALSE(m->GetResPath(nullptr));
    EXPECT_TRUE(m->IsResExist("a.png"));
    // The three-argument registration keeps the first folder.
    m->AddResPath("new.png", "first/", nullptr);
    m->AddResPath("new.png", "second/", nullptr);
    EXPECT_EQ(*m->GetResPath("new.png"), "first/");
}

// Guards the look-ups: a relative name resolves through its bare name, the
// full-path text gets the "vyn/" prefix once, and the absolute folder answers
// every look-up until its scope guard ends.
TEST_F(ResTree, LookupsAndFullPaths) {
    write(root + "resourceMap.txt", "a.png|img/\nb.png|vyn/x/\n");
    CCResPathManager* m = startPathMode();
    EXPECT_EQ(fa->fullPath("ui/a.png"), "img/a.png");
    EXPECT_EQ(fa->fullPath("a.png"), "img/a.png");
    EXPECT_EQ(fa->fullPath("ui/none.png"), "ui/none.png");
    EXPECT_EQ(m->GetResFullPathByFileName("a.png"), "vyn/img/a.png");
    EXPECT_EQ(m->GetResFullPathByFileName("b.png"), "vyn/x/b.png");
    EXPECT_EQ(m->GetResFullPathByFileName("q/none.png"), "vyn/q/none.png");
    EXPECT_EQ(m->GetAndroidResFullPathByFileName("a.png"), "vyn/img/a.png");
    {
        CResManagerTempPath guard;
        m->SetAbsoluteResPath("x/");
        EXPECT_EQ(*m->GetResPath("anything.png"), "x/");
    }
    EXPECT_EQ(*m->GetResPath("a.png"), "img/");
    {
        // Folders outside the resource and writable folders are refused.
        eng::testing::LogCapture log;
        CResManagerTempPath guard;
        const std::string writable = fa->writableFolder();
        for (const std::string& bad : {std::string("../x/"), std::string("img/../../x"), std::string("/etc/"),
                                       root + "/../elsewhere", writable + "../x"}) {
            m->SetAbsoluteResPath(bad);
            EXPECT_EQ(m->GetAbsoluteResPath(), "") << bad;
        }
        EXPECT_TRUE(log.contains("refused the resource folder ../x/"));
        for (const std::string& good : {std::string("img/./sub/../"), root + "/img/", writable + "dl/"}) {
            m->SetAbsoluteResPath(good);
            EXPECT_EQ(m->GetAbsoluteResPath(), good);
        }
    }
    std::string folder = "keep";
    EXPECT_EQ(ResFileAccess::getFileNameWithoutPath("a\\b/c.txt", &folder), "c.txt");
    EXPECT_EQ(folder, "a\\b/");
    EXPECT_EQ(ResFileAccess::getFileNameWithoutPath("plain", &folder), "plain");
    EXPECT_EQ(folder, "a\\b/");
}

// Guards languages: the default from row 0, unknown or empty codes fall back
// to it, language folders win over general ones, and the file round-trips.
TEST_F(ResTree, Languages) {
    write(root + "MultilingualConfig.txt", "INT\tSTRING\n0\ten\n1\tfr\n2\tde\n");
    CCResPathManager* m = startPathMode();
    EXPECT_EQ(m->GetDefaultLanguage(), "en");
    EXPECT_EQ(m->GetCurrentLanguage(), "en");
    m->AddResPath("t.png", "general/", nullptr);
    m->AddResPath("t.png", "fr/", "fr");
    for (const char* code : {"xx", "", "en"}) {
        m->SetLanguage(code);
        EXPECT_EQ(m->GetCurrentLanguage(), "en") << code;
    }
    m->SetLanguage("fr");
    EXPECT_EQ(*m->GetResPath("t.png"), "fr/");
    m->SetLanguage("de");
    EXPECT_EQ(*m->GetResPath("t.png"), "general/");
    const std::string saved = root + "saved.txt";
    ASSERT_EQ(m->SaveMultilingualConfig(saved.c_str()), 1);
    std::ifstream f(saved);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "INT\tSTRING\n0\ten\n1\tde\n2\tfr\n");
    EXPECT_EQ(CCResPathManager::getLanguageTypeByName("ru"), 9);
    EXPECT_EQ(CCResPathManager::getLanguageTypeByName("xx"), 0);
    // Init runs once until Clear.
    m->SetLanguage("fr");
    m->Init();
    EXPECT_EQ(m->GetCurrentLanguage(), "fr");
    m->Clear();
    m->Init();
    EXPECT_EQ(m->GetCurrentLanguage(), "en");
}

// Guards the read order: patch package first, then the archive by the
// registered folder, then the name's own path; reopening after closePackage.
TEST_F(ResTree, PatchFirstThenArchive) {
    write(root + "resourceMap.txt", "a.png|img/\nc.png|img/\n");
    write(root + "img/a.png", "archive a");
    write(root + "img/c.png", "archive c");
    write(root + "ui/b.png", "archive b");
    write(root + "../outside.txt", "secret");
    buildPackage(writable() + "patch.dat", {{"a.png", "patched a"}});
    startPathMode();
    EXPECT_EQ(read("a.png"), "patched a");
    EXPECT_EQ(read("ui/a.png"), "patched a");
    EXPECT_EQ(read("c.png"), "archive c");
    EXPECT_EQ(read("ui/b.png"), "archive b");
    fa->closePackage();
    EXPECT_EQ(read("a.png"), "patched a");
    eng::testing::BoxCapture boxes;
    EXPECT_EQ(read("../outside.txt"), "<none>");
    // The C-style read with a terminator.
    write(root + "ten.txt", "0123456789");
    std::size_t size = 0;
    unsigned char* buf = fa->getFileData("ten.txt", "rb", &size, true);
    ASSERT_TRUE(buf);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(buf[10], 0);
    delete[] buf;
    CCFileData data("ten.txt", true);
    EXPECT_EQ(data.getSize(), 10u);
    CCPackageFileData entry("some/where/a.png", (writable() + "patch.dat").c_str(), false);
    ASSERT_EQ(entry.getSize(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.getBuffer()), 9), "patched a");
    CCPackageFileData none("zz.png", (writable() + "patch.dat").c_str(), false);
    EXPECT_EQ(none.getBuffer(), nullptr);
}

// Guards the failure notice: logged and boxed as "Notification", silent with
// the pop-up switch off or for an empty name, and posted to the main thread
// when a worker thread fails a read.
TEST_F(ResTree, FailureNotice) {
    startPathMode();
    eng::testing::BoxCapture boxes;
    eng::testing::LogCapture log;
    const std::string missing = root + "missing.png";
    EXPECT_EQ(read(missing), "<none>");
    EXPECT_TRUE(boxes.has("Notification", "Get data from file(" + missing + ") failed!"));
    EXPECT_TRUE(log.contains("Get data from file("));
    boxes.clear();
    EXPECT_EQ(read(""), "<none>");
    EXPECT_EQ(fa->getFileData(nullptr, "rb", nullptr, false), nullptr);
    fa->setPopupNotify(false);
    EXPECT_EQ(read("none.png"), "<none>");
    EXPECT_EQ(boxes.count(), 0u);
    fa->setPopupNotify(true);
    std::thread worker([&] { EXPECT_EQ(read("worker.png"), "<none>"); });
    worker.join();
    EXPECT_EQ(boxes.count(), 0u);
    eng::MainQueue::shared().drain();
    EXPECT_TRUE(boxes.has("Notification", "Get data from file(worker.png) failed!"));
    EXPECT_FALSE(boxes.boxRaisedOffMain());
    fa->setExResourcePath("");
    EXPECT_TRUE(log.contains("setExResourcePath is empty"));
    fa->setExResourcePath(nullptr);
    EXPECT_TRUE(boxes.hasTitle("Assert error"));
}

// Guards the cipher configurations: a round trip through each, a terminator
// on request, and empty results for unknown ids or no data.
TEST_F(ResTree, EncryptionConfigurations) {
    CCResPathManager* m = CCResPathManager::sharedManager();
    const std::string text = "function X_Init() end";
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (int id = 0; id < 3; ++id) {
        ASSERT_TRUE(CCResPathManager::GetEncryptConfig(id));
        CCFileData sealed = m->GetEncryptedFileData(bytes, text.size(), id);
        ASSERT_TRUE(sealed.getBuffer());
        CCFileData plain = m->GetDecryptedFileData(sealed.getBuffer(), sealed.getSize(), id, true);
        ASSERT_EQ(plain.getSize(), text.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(plain.getBuffer())), text);
        write(root + "s.enl", std::string(reinterpret_cast<char*>(sealed.getBuffer()), sealed.getSize()));
        CCFileData fromFile = m->GetDecryptedFileData((root + "s.enl").c_str(), id);
        EXPECT_EQ(fromFile.getSize(), text.size());
    }
    EXPECT_STREQ(CCResPathManager::GetEncryptConfig(2)->encryptedExtension, ".ent");
    EXPECT_FALSE(CCResPathManager::GetEncryptConfig(3));
    EXPECT_EQ(m->GetEncryptedFileData(bytes, text.size(), 3).getBuffer(), nullptr);
    EXPECT_EQ(m->GetEncryptedFileData(bytes, 0, 0).getBuffer(), nullptr);
    EXPECT_EQ(m->GetDecryptedFileData(bytes, text.size(), 0, false).getBuffer(), nullptr);  // not cipher text
}

// Guards package mode: a newer patch is kept and its configuration indexed,
// an older one is deleted, and the package's own version is read from the
// package, so a patch carrying version.txt is not deleted.
TEST_F(ResTree, PackageModeVersions) {
    const std::string patch = writable() + "patch.dat";
    struct Case {
        const char* patchVersion;
        bool kept;
    } cases[] = {{"7", true}, {"3", false}, {"5", false}};
    for (const Case& k : cases) {
        buildPackage(root + "data.dat", {{"version.txt", "5\n"}});
        buildPackage(patch, {{"version.txt", k.patchVersion}, {"ResConfig.tab", "INT\tSTRING\n1\tlogo.png\n"}});
        CCResPathManager* m = CCResPathManager::sharedManager();
        m->SetResMode(true, nullptr, "data.dat", 0, "patch.dat");
        m->Init();
        EXPECT_EQ(m->GetPackageResVersion(), 5) << k.patchVersion;
        EXPECT_EQ(eng::FileAccess::exists(patch), k.kept) << k.patchVersion;
        if (k.kept) {
            EXPECT_EQ(m->GetPackageNameByFileName("logo.png"), patch);
        }
        EXPECT_EQ(m->GetPackageNameByFileName("other.png"), "data.dat");
        fa->closePackage();
        for (int i = 0; i < kPackageSlots; ++i) packageClose(i);
        CCResPathManager::purgeManager();
    }
    struct stat st;
    ASSERT_EQ(stat(writable().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

// Guards the lock around package reads: a worker reading from the patch
// package while the main thread closes packages always gets whole data
// (run under the thread sanitizer in the Tsan build).
TEST_F(ResTree, ReadWhileClose) {
    write(root + "resourceMap.txt", "a.png|img/\n");
    buildPackage(writable() + "patch.dat", {{"a.png", std::string(5000, 'p')}});
    startPathMode();
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            eng::Bytes b;
            if (!fa->readFile("a.png", "rb", false, b) || b.size() != 5000) ++bad;
        }
        done = true;
    });
    while (!done) fa->closePackage();
    worker.join();
    EXPECT_EQ(bad.load(), 0);
}

// Guards the patch folder's permissions: it holds the patch package, whose
// scripts run, so it is created for the owner alone (not world-writable),
// whatever the process's file-creation mask allows.
TEST_F(ResTree, PatchFolderIsOwnerOnly) {
    std::string dir = CCResPathManager::GetPatchResDir();
    if (dir.compare(0, ::testing::TempDir().size(), ::testing::TempDir()) != 0) GTEST_SKIP() << dir;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ::unlink((dir + e->d_name).c_str());
        closedir(d);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    ASSERT_EQ(::rmdir(dir.c_str()), 0);
    eng::testing::BoxCapture boxes;
    const mode_t mask = ::umask(0);
    const bool created = CCResPathManager::sharedManager()->CreatePatchFilePath();
    ::umask(mask);
    ASSERT_TRUE(created);
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(CCResPathManager::sharedManager()->CreatePatchFilePath());  // already there
    EXPECT_EQ(boxes.count(), 0u);
}
