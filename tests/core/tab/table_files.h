// A throw-away resource folder of table files for one test.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/data/file_access.h"

// Points the shared file access at a fresh folder for the object's lifetime and puts the former
// root back afterwards. The destructor deletes the files before the folder, because rmdir removes
// only an empty one.
class TableFiles {
public:
    TableFiles() {
        // mkdtemp overwrites the six X characters, so the template must be a writable array.
        char tmpl[] = "/tmp/tabtest.XXXXXX";
        m_dir = mkdtemp(tmpl);
        m_previousRoot = eng::FileAccess::shared().resourceRoot();
        eng::FileAccess::shared().setResourceRoot(m_dir);
    }
    ~TableFiles() {
        eng::FileAccess::shared().setResourceRoot(m_previousRoot);
        for (const auto& f : eng::FileAccess::listDir(m_dir)) eng::FileAccess::remove(m_dir + "/" + f);
        ::rmdir(m_dir.c_str());
    }
    TableFiles(const TableFiles&) = delete;
    TableFiles& operator=(const TableFiles&) = delete;

    void write(const std::string& table, const std::string& text) const {
        std::string path = m_dir + "/" + table + ".tab";
        eng::FileAccess::writeFile(path, text.data(), text.size());
    }
    const std::string& dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_previousRoot;
};
