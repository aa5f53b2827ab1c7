// A resource tree for the path-manager and file-read tests: an archive
// folder, a writable folder holding the patch package, the game's file reads
// installed, and fresh managers for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/resources/package/package_slots.h"
#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/texture_set_manager.h"
#include "engine/testing/captures.h"

namespace restest {

inline std::string makeDirs(const std::string& path) {
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
    mkdir(path.c_str(), 0700);
    return path;
}

inline void write(const std::string& path, const std::string& text) {
    std::size_t cut = path.rfind('/');
    if (cut != std::string::npos) makeDirs(path.substr(0, cut));
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh, empty folder: one named by the process id alone can hold files of
// an earlier run whose process had the same id.
inline std::string freshDir(const std::string& prefix) {
    std::string tmpl = ::testing::TempDir() + prefix + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) return makeDirs(::testing::TempDir() + prefix);
    return tmpl;
}

// The patch folder is the writable folder, fixed for the process at first use.
inline const std::string& writable() {
    static const std::string w = freshDir("res_writable") + "/";
    return w;
}

// Builds a package at `path` with the packing tool, as the build makes the
// bundled "data.dat": key id 0, every entity compressed and enciphered.
inline void buildPackage(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    ::unlink(path.c_str());
    const std::string src = freshDir("pack_src") + "/";
    for (const auto& [name, content] : entries) write(src + name, content);
    const std::string cmd = std::string("'") + GAME_PACK_TOOL + "' --compress --encipher create '" + path + "' '" +
                            src + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& entry : entries) ::unlink((src + entry.first).c_str());
    ::rmdir(src.c_str());
}

class ResTree : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            freshDir(std::string("res_root_") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
        eng::FileAccess::shared().setWritableFolder(writable());
        fa = ResFileAccess::install();
        fa->setResourceRoot(root);
        fa->setWritableFolder(writable());
        ::unlink((writable() + "patch.dat").c_str());
    }
    void TearDown() override {
        fa->closePackage();
        for (int i = 0; i < kPackageSlots; ++i) packageClose(i);
        CCResPathManager::purgeManager();
        CCTextrueSetManager::purgeManager();
        eng::FileAccess::install(nullptr);
    }
    // Path mode as the game configures it, then Init.
    CCResPathManager* startPathMode() {
        CCResPathManager* m = CCResPathManager::sharedManager();
        m->SetResMode(false, "ResPath.xml", "data.dat", 0, "patch.dat");
        m->Init();
        return m;
    }
    std::string read(const std::string& name) {
        eng::Bytes b;
        if (!eng::FileAccess::shared().readFile(name, "rb", false, b)) return "<none>";
        return std::string(b.begin(), b.end());
    }

    std::string root;
    ResFileAccess* fa = nullptr;
};

}  // namespace restest
