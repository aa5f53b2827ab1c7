// The engine's file utilities: path resolution, the writable folder and
// whole-file reads.
//
// One instance is in use (`FileAccess::shared()`); the game
// installs a subclass at launch that looks into its resource packages first,
// so every engine loader (images, shaders, layouts, scripts) reads through the
// same door. Relative names resolve against the resource root (the data folder
// the host was given). Reads may come from worker threads, so implementations
// keep their own state behind a lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

using Bytes = std::vector<unsigned char>;

class FileAccess {
public:
    virtual ~FileAccess();

    // The instance in use; a plain FileAccess until one is installed.
    static FileAccess& shared();
    // Installs `fa` (owned) as the instance in use; null installs a plain
    // one. Returns the previous instance. While an engine context is current
    // the installed instance belongs to it and dies with it; the instance in
    // use before the engine's first install is handed back here as the
    // previous one, and a fresh plain one serves once the engine is gone.
    static std::unique_ptr<FileAccess> install(std::unique_ptr<FileAccess> fa);
    // The engine context's use: `owner` (not owned) holds what is installed
    // from now on; null returns to the process's own storage.
    static void installOwner(std::unique_ptr<FileAccess>* owner);

    // The full-path conversion: an absolute path is returned as it is, a
    // relative one is joined to the resource root.
    virtual std::string fullPath(const std::string& name);

    // The whole-file read. `mode` is the stdio mode ("rb", "rt"); with
    // `terminate` a NUL byte is appended (not counted in the size the caller
    // sees through `size()`-1). Returns false and leaves `out` empty when the
    // file cannot be read.
    virtual bool readFile(const std::string& name, const char* mode, bool terminate, Bytes& out);
    Bytes readFile(const std::string& name, const char* mode = "rb", bool terminate = false);

    // Entry of a resource package; the plain utilities have no packages.
    virtual bool getFileDataFromPackage(const std::string& package, const std::string& name, Bytes& out);
    virtual void closePackage(const std::string& package);

    void setResourceRoot(const std::string& dir);
    std::string resourceRoot() const;
    // Writable folder, always with a trailing '/'.
    void setWritableFolder(const std::string& dir);
    std::string writableFolder() const;

    // Plain file-system helpers on full paths.
    static bool exists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool makeDir(const std::string& path, unsigned mode = 0777);
    // Writes the bytes to `path` (created or emptied, with `mode` when
    // created) and flushes them to the disk before returning.
    static bool writeFileSynced(const std::string& path, const void* data, std::size_t size, unsigned mode);
    // Flushes the entries of the folder holding `path` (after a rename).
    static bool syncFolderOf(const std::string& path);
    // Creates every missing folder of the path, each with the given mode
    // (owner-only inside the writable folder).
    static bool makeDirs(const std::string& path, unsigned mode = 0777);
    // Whether the full path lies in the writable folder of the instance in use.
    static bool insideWritableFolder(const std::string& path);
    static bool remove(const std::string& path);
    static bool rename(const std::string& from, const std::string& to);
    static std::vector<std::string> listDir(const std::string& path);
    static bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // A relative resource name that stays inside its root: no leading slash
    // or backslash, no ".." component. Names read from data files (a texture named by
    // a description, a script's file) must pass it.
    static bool isContainedPath(const std::string& path);
    // Writes the bytes to `path`; a file inside the writable folder is made
    // owner-only.
    static bool writeFile(const std::string& path, const void* data, std::size_t size);

protected:
    // Reads a file by full path with stdio.
    static bool readPlain(const std::string& path, const char* mode, bool terminate, Bytes& out);

private:
    mutable std::mutex m_mutex;
    std::string m_root;
    std::string m_writable;
};

}  // namespace eng
