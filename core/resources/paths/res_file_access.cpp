/*
 * Turns a resource name into bytes, and opens and closes the packages that this takes. Package
 * reads open a slot on first use and remember it in m_openedPackages under the resolved path,
 * until closePackage forgets it. m_packageLock covers that map and the slots, m_stateLock covers
 * the settings, and g_currentLock covers the pointer to the installed instance. Key id, patch path
 * and folders come from CCResPathManager at the time of each read.
 */
#include "core/resources/paths/res_file_access.h"

#include <cstdio>
#include <cstring>

#include "core/resources/package/package_slots.h"
#include "core/resources/paths/res_path_manager.h"
#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"

namespace {
// Guards the pointer, not the object: callers of current() use the instance after the lock is
// released, so the engine has to keep it alive meanwhile.
std::mutex g_currentLock;
ResFileAccess* g_current = nullptr;
const char* const kArchivePrefix = "assets/vyn/";
}  // namespace

ResFileAccess::ResFileAccess() : m_mainThread(std::this_thread::get_id()) {}

ResFileAccess::~ResFileAccess() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    // An older instance may be destroyed after a newer one was installed; the comparison keeps it
    // from clearing the newer pointer.
    if (g_current == this) g_current = nullptr;
}

ResFileAccess* ResFileAccess::install() {
    auto fa = std::make_unique<ResFileAccess>();
    ResFileAccess* raw = fa.get();
    std::unique_ptr<eng::FileAccess> previous = eng::FileAccess::install(std::move(fa));
    if (previous) {
        // The folders set on the earlier instance are carried over, so paths configured before the
        // install stay in force.
        raw->setResourceRoot(previous->resourceRoot());
        raw->setWritableFolder(previous->writableFolder());
    }
    // Declared after `previous`, so it is released before `previous` is destroyed. If that object
    // is a ResFileAccess, its destructor takes this same non-recursive mutex and would otherwise
    // deadlock.
    std::lock_guard<std::mutex> lock(g_currentLock);
    g_current = raw;
    return raw;
}

ResFileAccess* ResFileAccess::current() {
    std::lock_guard<std::mutex> lock(g_currentLock);
    return g_current;
}

std::string ResFileAccess::getFileNameWithoutPath(const std::string& path, std::string* folder) {
    // "ui/icons/a.png" splits into the folder "ui/icons/" and the name "a.png"; a path that ends
    // in a separator gives an empty name.
    std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return path;
    if (folder) *folder = path.substr(0, cut + 1);
    return path.substr(cut + 1);
}

bool ResFileAccess::isContainedPath(const std::string& path) { return eng::FileAccess::isContainedPath(path); }

std::string ResFileAccess::fullPath(const std::string& name) {
    if (name.empty()) return name;
    const std::string bare = getFileNameWithoutPath(name);
    auto folder = CCResPathManager::sharedManager()->GetResPath(bare.c_str());
    // Any folder in the given name is dropped when the bare name is registered: "old/a.png"
    // becomes "ui/a.png" if a.png is registered under "ui/". The two parts are joined as they are,
    // so registered folders must end in a separator.
    return folder ? *folder + bare : name;
}

// Null and empty arguments leave the earlier path in force. The value is used as a plain prefix by
// GetAndroidResFullPathByFileName, which adds no separator.
void ResFileAccess::setExResourcePath(const char* path) {
    if (!path) {
        eng::assertBox(__FILE__, "setExResourcePath", __LINE__);
        return;
    }
    if (!*path) {
        eng::logLine("setExResourcePath is empty");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_exResourcePath = path;
    }
    eng::logLine("FileUtils setExResourcePath [%s]", path);
}

std::string ResFileAccess::exResourcePath() const {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_exResourcePath;
}

void ResFileAccess::setPopupNotify(bool on) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_popup = on;
}

bool ResFileAccess::isPopupNotify() const {
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_popup;
}

void ResFileAccess::setResourcePath(const std::string& archiveRoot) {
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_archiveRoot = archiveRoot;
        m_archiveSet = true;
    }
    eng::logLine("FileUtils setResourcePath [%s]", archiveRoot.c_str());
}

std::string ResFileAccess::archiveRoot() const {
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // A separate flag marks the root as set, so an empty root given on purpose is kept and
        // does not fall back to the resource root.
        if (m_archiveSet) return m_archiveRoot;
    }
    return resourceRoot();
}

void ResFileAccess::setMainThread(std::thread::id id) {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_mainThread = id;
}

bool ResFileAccess::readArchive(const std::string& path, const char* mode, bool terminate, eng::Bytes& out) {
    // Entries live under "assets/vyn/"; a name that climbs out of it is not
    // an entry.
    if (!isContainedPath(path)) return false;
    std::string root = archiveRoot();
    if (!root.empty() && root.back() != '/') root += '/';
    (void)kArchivePrefix;
    return readPlain(root + path, mode, terminate, out);
}

void ResFileAccess::notifyFailure(const std::string& name) {
    // With the popup switched off, the log line is skipped too.
    if (!isPopupNotify()) return;
    std::string text = "Get data from file(" + name + ") failed!";
    eng::logLine("%s", text.c_str());
    std::thread::id main;
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // The id is copied out so that the lock is free again while the box is shown.
        main = m_mainThread;
    }
    if (std::this_thread::get_id() == main) {
        eng::messageBox(text, "Notification");
    } else {
        // Boxes belong to the main thread.
        eng::MainQueue::shared().post([text] { eng::messageBox(text, "Notification"); });
    }
}

bool ResFileAccess::readFile(const std::string& name, const char* mode, bool terminate, eng::Bytes& out) {
    out.clear();
    if (name.empty() || !mode) return false;
    // A name with a leading "/" skips both folder resolution and the patch package.
    if (name[0] == '/') {
        if (readPlain(name, mode, terminate, out)) return true;
        notifyFailure(name);
        return false;
    }
    const std::string p = fullPath(name);
    // The patch package is searched by bare name and the archive by full path, so both forms are
    // needed.
    const std::string bare = getFileNameWithoutPath(p);
    CCResPathManager* m = CCResPathManager::sharedManager();
    const std::string patch = m->GetPatchPackagePath();
    if (!patch.empty() && getFileDataFromPackage(patch, bare, m->GetPackageKeyId(), terminate, out)) {
        eng::logLine("read %s from the patch package", name.c_str());
        return true;
    }
    if (readArchive(p, mode, terminate, out)) return true;
    notifyFailure(name);
    return false;
}

unsigned char* ResFileAccess::getFileData(const char* name, const char* mode, std::size_t* size, bool terminate) {
    if (!name || !mode || !*name) return nullptr;
    eng::Bytes b;
    if (!readFile(name, mode, terminate, b)) return nullptr;
    // With terminate the bytes end in an extra zero that the reported size leaves out: a 10-byte
    // file gives 11 bytes and a size of 10. The returned buffer keeps the zero and belongs to the
    // caller, who frees it with delete[].
    const std::size_t n = terminate ? b.size() - 1 : b.size();
    unsigned char* buf = new unsigned char[b.size() ? b.size() : 1];
    if (!b.empty()) std::memcpy(buf, b.data(), b.size());
    if (size) *size = n;
    return buf;
}

bool ResFileAccess::getFileDataFromPackage(const std::string& package, const std::string& name, eng::Bytes& out) {
    return getFileDataFromPackage(package, name, CCResPathManager::sharedManager()->GetPackageKeyId(), false, out);
}

bool ResFileAccess::getFileDataFromPackage(const std::string& package, const std::string& name, int keyId,
                                           bool terminate, eng::Bytes& out) {
    out.clear();
    std::lock_guard<std::recursive_mutex> lock(m_packageLock);
    const std::string full = packagePath(package);
    auto it = m_openedPackages.find(full);
    int slot;
    if (it == m_openedPackages.end()) {
        // The key id matters only on this first open; later reads find the slot by path alone. A
        // result of -1 is remembered as well, so a failed open is not tried again until the entry
        // is dropped by closePackage.
        slot = packageOpen(full.c_str(), keyId);
        m_openedPackages[full] = slot;
    } else {
        slot = it->second;
    }
    if (!packageHaveFile(slot, name.c_str())) return false;
    std::size_t size = 0;
    // The first call asks for the size, the second fills the resized buffer. An empty entry skips
    // the second call and still counts as a successful read.
    if (!packageReadFile(slot, name.c_str(), nullptr, &size)) return false;
    out.resize(size + (terminate ? 1 : 0));
    if (size && !packageReadFile(slot, name.c_str(), out.data(), &size)) {
        out.clear();
        return false;
    }
    if (terminate) out[size] = 0;
    return true;
}

std::string ResFileAccess::packagePath(const std::string& package) {
    std::string full = fullPath(package);
    if (full.empty() || isAbsolute(full)) return full;
    // A relative package lives in the application's folder.
    std::string root = archiveRoot();
    if (!root.empty() && root.back() != '/') root += '/';
    return root + full;
}

void ResFileAccess::closePackage() {
    std::lock_guard<std::recursive_mutex> lock(m_packageLock);
    const std::string own = packagePath(CCResPathManager::sharedManager()->GetPackageName());
    // The manager's own package keeps its slot, though its map entry goes as well. The next read
    // calls packageOpen again, which finds the same path and key id in the table and returns the
    // same slot.
    for (const auto& [path, slot] : m_openedPackages)
        if (path != own && slot >= 0) packageClose(slot);
    m_openedPackages.clear();
}

bool ResFileAccess::replacePackageFile(const std::string& from, const std::string& to) {
    std::lock_guard<std::recursive_mutex> lock(m_packageLock);
    // Closing must come before the rename: a changed package is written back to its path on close,
    // and doing that afterwards would overwrite the new file. closePackage takes the lock again,
    // which is why the mutex is recursive.
    closePackage();
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void ResFileAccess::closePackage(const std::string& package) {
    std::lock_guard<std::recursive_mutex> lock(m_packageLock);
    const std::string full = packagePath(package);
    auto it = m_openedPackages.find(full);
    if (it == m_openedPackages.end()) return;
    // The manager's own package is only forgotten here, not closed.
    if (full != packagePath(CCResPathManager::sharedManager()->GetPackageName()) && it->second >= 0)
        packageClose(it->second);
    m_openedPackages.erase(it);
}
