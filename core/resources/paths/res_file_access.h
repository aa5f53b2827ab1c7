// The game's file reads: every resource name resolves through the resource
// path manager, then is read from the patch package first, then from the
// application archive (entries under "assets/vyn/"; on this platform a
// folder tree, the archive root, stands in for the archive), and absolute
// paths from disk.
//
// Installed at launch as the engine's FileAccess (`install()`), so every
// engine loader reads through it. Package reads, the opened-packages map and
// the package slots are serialised by one lock, so the image-loading thread
// may read while the main thread closes packages. A failed read shows the
// "Notification" box; off the main thread the box is posted to it.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/data/file_access.h"

class ResFileAccess : public eng::FileAccess {
public:
    ResFileAccess();
    ~ResFileAccess() override;

    // Installs a new instance as the engine's FileAccess and returns it
    // (owned by the engine). The calling thread counts as the main thread.
    static ResFileAccess* install();
    // The installed instance, or null.
    static ResFileAccess* current();

    // The full-path conversion: the bare name's folder from the resource path
    // manager followed by the bare name; the name unchanged when it has none.
    std::string fullPath(const std::string& name) override;
    // The whole-file read (patch package, archive, absolute path).
    bool readFile(const std::string& name, const char* mode, bool terminate, eng::Bytes& out) override;
    using eng::FileAccess::readFile;
    // Entry `name` (a bare name) of the package at `package`, opened with the
    // resource path manager's package key id.
    bool getFileDataFromPackage(const std::string& package, const std::string& name, eng::Bytes& out) override;
    bool getFileDataFromPackage(const std::string& package, const std::string& name, int keyId, bool terminate,
                                eng::Bytes& out);
    // Closes every package a read opened (writing back changed ones), except
    // the resource path manager's own package, which stays in its slot.
    void closePackage();
    void closePackage(const std::string& package) override;
    // Closes every package a read opened and renames `from` over `to` while
    // the package lock is held, so no read opens `to` in between; the old
    // file stays whole until the rename replaces it. False when the rename
    // failed (nothing changed).
    bool replacePackageFile(const std::string& from, const std::string& to);

    // The C-style read: a new[] buffer (size in `size`), or null.
    unsigned char* getFileData(const char* name, const char* mode, std::size_t* size, bool terminate);

    void setExResourcePath(const char* path);
    std::string exResourcePath() const;
    void setPopupNotify(bool on);
    bool isPopupNotify() const;
    // The application archive: a folder whose files are the entries under
    // "assets/vyn/". Defaults to the resource root.
    void setResourcePath(const std::string& archiveRoot);
    std::string archiveRoot() const;
    void setMainThread(std::thread::id id);

    // The text after the last "/" or "\"; `folder` (when given) receives the
    // text up to and including that separator (unchanged without one).
    static std::string getFileNameWithoutPath(const std::string& path, std::string* folder = nullptr);
    // A relative resource path that stays inside its root: no "..", no
    // leading "/", no backslash escapes.
    static bool isContainedPath(const std::string& path);

    // The file of a package: the full-path conversion, relative names inside
    // the archive folder.
    std::string packagePath(const std::string& package);

private:
    bool readArchive(const std::string& path, const char* mode, bool terminate, eng::Bytes& out);
    void notifyFailure(const std::string& name);

    mutable std::recursive_mutex m_packageLock;
    std::map<std::string, int> m_openedPackages;
    mutable std::mutex m_stateLock;
    bool m_popup = true;
    std::string m_exResourcePath;
    std::string m_archiveRoot;
    bool m_archiveSet = false;
    std::thread::id m_mainThread;
};
