// The resource configuration files, each as the start-up reads it, from a
// resource folder holding the input: the resource map, the language list,
// the nearest-filter list, the texture-set list (with one sheet) and a
// sheet itself, each followed by the look-ups built on it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/texture_set_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

#ifndef FUZZ_CONFIG_FILE
#error "FUZZ_CONFIG_FILE names the file under test"
#endif

namespace {

// The process id in the path keeps fuzz workers that run side by side out of each other's files.
// The result ends in a slash, so callers append a bare file name: process 42 gets
// "/tmp/fuzz_resconfig_42/".
std::string folder() {
    static const std::string dir = [] {
        std::string d = "/tmp/fuzz_resconfig_" + std::to_string(getpid());
        eng::FileAccess::makeDirs(d);
        return d + "/";
    }();
    return dir;
}

// Mode "wb" truncates, so nothing of a longer earlier input stays behind a shorter one. An input
// of size zero still leaves an empty file.
void put(const std::string& name, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen((folder() + name).c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

// "frame_01.png" is the one frame in the sheet stored as "a.plist", so an input that names that
// sheet can lead to hits as well as misses.
const char* const kNames[] = {"icon.png", "a.plist", "ui/icon.png", "", "x|y", "font/chs/a.plist", "frame_01.png"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, before the first input: the root has to be set before a manager looks
    // for a file by its bare name.
    static bool ready = [] {
        eng::setLogSink([](const std::string&) {});
        eng::setBoxSink([](const eng::BoxRecord&) {});
        eng::FileAccess::shared().setResourceRoot(folder());
        // A sheet the texture-set list and the resource map may name.
        const std::string sheet =
            "<plist><dict><key>frames</key><dict><key>frame_01.png</key><dict><key>rotated</key><false/></dict>"
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>";
        put("a.plist", reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size());
        return true;
    }();
    (void)ready;
    // Fixed when the target is built, so one binary exercises one branch below; a name that
    // matches none of them is read as the texture-set list.
    const std::string file = FUZZ_CONFIG_FILE;
    put(file, data, size);
    CCResPathManager* paths = CCResPathManager::sharedManager();
    CCTextrueSetManager* sets = CCTextrueSetManager::sharedManager();
    if (file == "resourceMap.txt") {
        paths->GetResourceMap();
        for (const char* n : kNames) {
            paths->GetResPath(n);
            paths->IsResExist(n);
            paths->GetResFullPathByFileName(n);
        }
    } else if (file == "MultilingualConfig.txt") {
        paths->LoadMultilingualConfig(file.c_str());
        paths->SetLanguage("en");
        paths->SetLanguage("");
        paths->SaveMultilingualConfig((folder() + "saved.txt").c_str());
    } else if (file == "TextureFilterNearest.txt") {
        sets->LoadTextureFilterConfig(file.c_str());
        for (const char* n : kNames) sets->IsTextureFilterNearest(n);
    } else if (file == "sheet.plist") {
        sets->AnalysisTextrueSet(file.c_str(), false, nullptr);
        // The second load meets a manager already filled by the first.
        sets->AnalysisTextrueSet(file.c_str(), false, "en");
        for (const char* n : kNames) sets->GetTextrueSet(n);
    } else {
        sets->ImportTexturePListXML(file.c_str());
        for (const char* n : kNames) {
            sets->GetTextrueSet(n);
            sets->SheetForFrameFile(n);
            // Fresh for each name, so one look-up's frames don't pile onto the next.
            std::vector<std::string> frames;
            sets->GetTextrueList(n, frames);
        }
        sets->ExportTexturePListXML((folder() + "exported.xml").c_str());
    }
    // Both managers go after every input, whichever branch ran, so that a failure depends on one
    // input alone.
    CCResPathManager::purgeManager();
    CCTextrueSetManager::purgeManager();
    return 0;
}
