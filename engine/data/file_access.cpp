/*
 * Resolves names, reads and writes whole files, and keeps track of which FileAccess instance is in
 * use. The instance comes from the engine's slot when that is filled, otherwise from a
 * process-wide slot; a global mutex guards that choice. Each instance has its own mutex for its
 * two folders. Writes and folder creation ask the instance in use for its writable folder to
 * decide on permissions.
 */
#include "engine/data/file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {
std::mutex g_sharedMutex;
// The current engine's storage, when one is installed.
std::unique_ptr<FileAccess>* g_owner = nullptr;

// What is used without an engine, or before one has an instance of its own.
std::unique_ptr<FileAccess>& processSlot() {
    static std::unique_ptr<FileAccess> slot;
    // Creates the plain instance on first use, and again after install() has moved the old one
    // out. Callers hold g_sharedMutex, which makes this check and refill a single step.
    if (!slot) slot = std::make_unique<FileAccess>();
    return slot;
}

std::unique_ptr<FileAccess>& activeSlot() {
    if (g_owner && *g_owner) return *g_owner;
    return processSlot();
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
}  // namespace

FileAccess::~FileAccess() = default;

FileAccess& FileAccess::shared() {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    // The lock covers only the lookup, so the reference is good only while that instance lives.
    return *activeSlot();
}

std::unique_ptr<FileAccess> FileAccess::install(std::unique_ptr<FileAccess> fa) {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!fa) fa = std::make_unique<FileAccess>();
    // While an engine is current what is installed belongs to it; the first
    // install takes the instance in use until then.
    std::unique_ptr<FileAccess>& target = g_owner ? *g_owner : processSlot();
    // When the engine's slot is still empty, activeSlot() falls back to the process slot. That
    // instance goes to the caller and leaves the process slot null, to be refilled by
    // processSlot() when next needed.
    std::unique_ptr<FileAccess> previous = std::move(activeSlot());
    target = std::move(fa);
    return previous;
}

void FileAccess::installOwner(std::unique_ptr<FileAccess>* owner) {
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    g_owner = owner;
}

std::string FileAccess::fullPath(const std::string& name) {
    if (name.empty() || isAbsolute(name)) return name;
    // With no root set, withSlash leaves the empty string alone, so the name stays relative to the
    // working directory instead of becoming "/name".
    return withSlash(resourceRoot()) + name;
}

bool FileAccess::readFile(const std::string& name, const char* mode, bool terminate, Bytes& out) {
    out.clear();
    if (name.empty()) return false;
    return readPlain(fullPath(name), mode, terminate, out);
}

Bytes FileAccess::readFile(const std::string& name, const char* mode, bool terminate) {
    Bytes out;
    // The result flag is dropped here: an unreadable file and an empty one both give an empty
    // vector unless `terminate` is set. Callers that must tell them apart use the other overload.
    readFile(name, mode, terminate, out);
    return out;
}

bool FileAccess::getFileDataFromPackage(const std::string&, const std::string&, Bytes& out) {
    out.clear();
    return false;
}

void FileAccess::closePackage(const std::string&) {}

void FileAccess::setResourceRoot(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root = dir;
}

std::string FileAccess::resourceRoot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root;
}

void FileAccess::setWritableFolder(const std::string& dir) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writable = withSlash(dir);
}

std::string FileAccess::writableFolder() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty setting selects the fallback: TMPDIR when it is set and not empty, otherwise /tmp.
    if (!m_writable.empty()) return m_writable;
    const char* tmp = std::getenv("TMPDIR");
    return withSlash(tmp && *tmp ? tmp : "/tmp");
}

bool FileAccess::readPlain(const std::string& path, const char* mode, bool terminate, Bytes& out) {
    out.clear();
    FILE* f = std::fopen(path.c_str(), mode ? mode : "rb");
    if (!f) return false;
    struct stat st {};
    // fopen can succeed on a directory, and st_size is a usable length only for a regular file, so
    // everything else is refused.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    // Trims the buffer to the bytes fread delivered before the NUL goes on; a 5-byte file read
    // with `terminate` gives 6 bytes.
    out.resize(got);
    if (terminate) out.push_back(0);
    return true;
}

bool FileAccess::exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool FileAccess::isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileAccess::makeDir(const std::string& path, unsigned mode) {
    // A folder that already exists, perhaps just made by another thread, counts as success.
    return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 || isDirectory(path);
}

bool FileAccess::insideWritableFolder(const std::string& path) {
    const std::string folder = shared().writableFolder();
    // The folder ends in '/', so "/data/app/" does not match "/data/app2/x". A folder's own path
    // needs a '/' added before it can match, as makeDirs does.
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

bool FileAccess::makeDirs(const std::string& path, unsigned mode) {
    // The writable folder is owner-only (it holds the patch and the user's
    // data), and so is everything made inside it.
    const unsigned inside = mode & 0700;
    // Starting at 1 skips the leading slash: "/a/b" tries "/a", then "/a/b". An empty path does
    // nothing and returns true.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/') {
            std::string part = path.substr(0, pos);
            if (!part.empty() && !isDirectory(part) && !makeDir(part, insideWritableFolder(part + "/") ? inside : mode))
                return false;
        }
    }
    return true;
}

bool FileAccess::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool FileAccess::rename(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> FileAccess::listDir(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = ::opendir(path.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileAccess::writeFile(const std::string& path, const void* data, std::size_t size) {
    const bool ownerOnly = insideWritableFolder(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) return false;
    // A file left from before keeps its mode through O_CREAT.
    if (ownerOnly) ::fchmod(fd, 0600);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose writes out what stdio still buffers, so a full disk may show only here. It comes
    // first in the expression so the file is closed even after a failed fwrite.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool FileAccess::writeFileSynced(const std::string& path, const void* data, std::size_t size, unsigned mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // A file left from before keeps its mode through O_CREAT: set it.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        ::close(fd);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    // write may take fewer bytes than asked or be interrupted by a signal, so the loop continues
    // from `done` until everything is written or a real error occurs.
    while (ok && done < size) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    // close is called first so that the descriptor is released even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool FileAccess::syncFolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives the current folder.
    const std::string dir = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool FileAccess::isContainedPath(const std::string& path) {
    if (path.empty()) return true;
    if (path[0] == '/' || path[0] == '\\') return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Compares whole components, so "a/../b" is refused while "a..b/c" passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace eng
