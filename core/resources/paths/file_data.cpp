/*
 * Copies the result of a file or package read into a new[] buffer, going through the installed
 * ResFileAccess when there is one and through the engine's FileAccess otherwise. A failed read
 * leaves the buffer null and the size 0.
 */
#include "core/resources/paths/file_data.h"

#include <cstring>
#include <utility>

#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/res_path_manager.h"

CCFileData::CCFileData(const char* name, bool terminate) {
    if (!name) return;
    if (ResFileAccess* fa = ResFileAccess::current()) {
        std::size_t size = 0;
        m_buffer = fa->getFileData(name, "rt", &size, terminate);
        m_size = m_buffer ? static_cast<uint32_t>(size) : 0;
        return;
    }
    eng::Bytes b;
    if (!eng::FileAccess::shared().readFile(name, "rt", terminate, b)) return;
    // At least one byte is allocated, so an empty file gives a non-null buffer and stays distinct
    // from a failed read.
    m_buffer = new unsigned char[b.size() ? b.size() : 1];
    if (!b.empty()) std::memcpy(m_buffer, b.data(), b.size());
    // The terminator is in the buffer but not in the size: "abc" read with terminate fills 4 bytes
    // and reports 3.
    m_size = static_cast<uint32_t>(terminate ? b.size() - 1 : b.size());
}

// The source is left with a null buffer, so its destructor frees nothing.
CCFileData::CCFileData(CCFileData&& o) noexcept
    : m_buffer(std::exchange(o.m_buffer, nullptr)),
      m_size(std::exchange(o.m_size, 0)),
      m_autoRelease(o.m_autoRelease) {}

CCFileData& CCFileData::operator=(CCFileData&& o) noexcept {
    if (this != &o) {
        // The old buffer is released under the old flag, so this must come before m_autoRelease is
        // overwritten.
        if (m_autoRelease) delete[] m_buffer;
        m_buffer = std::exchange(o.m_buffer, nullptr);
        m_size = std::exchange(o.m_size, 0);
        m_autoRelease = o.m_autoRelease;
    }
    return *this;
}

CCFileData::~CCFileData() {
    if (m_autoRelease) delete[] m_buffer;
}

CCPackageFileData::CCPackageFileData(const char* file, const char* package, bool terminate) {
    if (!file || !package) return;
    // Package entries are looked up by bare name: "ui/a.png" becomes "a.png".
    const std::string bare = ResFileAccess::getFileNameWithoutPath(file);
    eng::Bytes b;
    bool ok;
    if (ResFileAccess* fa = ResFileAccess::current())
        ok = fa->getFileDataFromPackage(package, bare, CCResPathManager::sharedManager()->GetPackageKeyId(), terminate,
                                        b);
    else
        ok = eng::FileAccess::shared().getFileDataFromPackage(package, bare, b);
    if (!ok) return;
    m_buffer = new unsigned char[b.size() ? b.size() : 1];
    if (!b.empty()) std::memcpy(m_buffer, b.data(), b.size());
    m_size = static_cast<uint32_t>(terminate && !b.empty() ? b.size() - 1 : b.size());
}

CCPackageFileData::~CCPackageFileData() {
    if (m_autoRelease) delete[] m_buffer;
}
