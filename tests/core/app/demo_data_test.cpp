#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "engine/data/file_access.h"

namespace {

void listFiles(const std::string& root, const std::string& rel, std::set<std::string>& out) {
    for (const std::string& name : eng::FileAccess::listDir(root + "/" + rel)) {
        const std::string path = rel.empty() ? name : rel + "/" + name;
        // patch/ is the demo game's patch package, not shipped data.
        if (path == "patch") continue;
        if (eng::FileAccess::isDirectory(root + "/" + path))
            listFiles(root, path, out);
        else if (!rel.empty())
            out.insert(name + "|" + rel + "/");
    }
}

// The demo's resource map must name every demo file in a sub-folder, or the
// game cannot find it by its bare name (tools/gen_resource_map.sh rewrites
// the map).
TEST(DemoData, ResourceMapListsEveryFileInASubFolder) {
    const std::string demo = std::string(GAME_SOURCE_DIR) + "/demo";
    std::set<std::string> expected;
    listFiles(demo, "", expected);
    eng::Bytes bytes;
    eng::FileAccess fa;
    ASSERT_TRUE(fa.readFile(demo + "/resourceMap.txt", "rb", false, bytes));
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::set<std::string> listed;
    for (std::string line; std::getline(in, line);) listed.insert(line);
    EXPECT_EQ(listed, expected) << "run tools/gen_resource_map.sh";
}

}  // namespace
