/*
 * Keeps key/value groups in memory, each backed by its own file, and works on one current group at
 * a time. Init sets the ids that go into file names and must come before OpenGroup, which loads a
 * group on first use and makes it current. The setters, getters and SaveDocument then act on that
 * group alone. Edits stay in memory until SaveDocument writes the whole group out.
 */
#include "services/user_document.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/resources/codec/method.h"
#include "engine/data/file_access.h"

namespace {

CUserDocument* g_doc = nullptr;

std::function<void()>& beforeReplace() {
    static std::function<void()> hook;
    return hook;
}

// A write may take only part of the bytes, so this loops from where the last one stopped. An
// interrupted call is retried; a return of 0 counts as failure, or the loop might never end. Empty
// input succeeds without writing, which lets a cleared group be saved as an empty file.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

CUserDocument* CUserDocument::Shared() {
    if (!g_doc) g_doc = new CUserDocument();
    return g_doc;
}

// Drops unsaved edits and leaves every pointer handed out by the getters dangling. The next Shared
// starts with both ids 0, so Init is needed again.
void CUserDocument::Purge() {
    delete g_doc;
    g_doc = nullptr;
}

void CUserDocument::SetBeforeReplaceHook(std::function<void()> hook) { beforeReplace() = std::move(hook); }

std::string CUserDocument::FolderPath() {
    std::string folder = eng::FileAccess::shared().writableFolder();
    // An empty folder stays empty: adding the slash would turn a relative path into one at the
    // root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool CUserDocument::ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void CUserDocument::Init(std::int64_t playerId, std::int32_t serverId) {
    m_groups.clear();
    m_current.clear();
    m_playerId = playerId;
    m_serverId = serverId;
}

std::string CUserDocument::FileNameFor(const std::string& name, bool tieToPlayer, bool tieToServer) const {
    std::string text;
    // With player 7, server 3 and name "bag", both ties give the digest of "7 3 bag". The cast
    // makes a negative player id a large unsigned number, while the server id keeps its sign.
    if (tieToPlayer) text += std::to_string(static_cast<unsigned long long>(m_playerId)) + " ";
    if (tieToServer) text += std::to_string(m_serverId) + " ";
    text += name;
    return eng::CMethod::GetBufferMD5(text.data(), text.size());
}

void CUserDocument::OpenGroup(const char* name, bool tieToPlayer, bool tieToServer) {
    if (!name) return;
    // A group already in memory is not read again, so its unsaved edits survive switching away and
    // back.
    if (!m_groups.count(name)) LoadDocument(name, tieToPlayer, tieToServer);
    m_current = name;
}

void CUserDocument::LoadDocument(const std::string& name, bool tieToPlayer, bool tieToServer) {
    InitDataWithFile(FileNameFor(name, tieToPlayer, tieToServer), name);
}

void CUserDocument::InitDataWithFile(const std::string& fileName, const std::string& name) {
    DocumentData& doc = m_groups[name];
    doc.values.clear();
    // Set before the read, so a group whose file does not exist yet starts empty and can still be
    // saved.
    doc.fileName = fileName;
    std::string bytes;
    if (!ReadWholeFile(FolderPath() + fileName, bytes)) return;
    std::size_t at = 0;
    const std::size_t size = bytes.size();
    const char* data = bytes.data();
    while (at < size) {
        // For "a\t1\nb" (5 bytes) the first LF is at 3, so the next line starts at 4; no LF
        // follows, end becomes 5, and at = 6 stops the loop.
        const char* lf = static_cast<const char*>(std::memchr(data + at, '\n', size - at));
        const std::size_t end = lf ? static_cast<std::size_t>(lf - data) : size;
        const std::string line(data + at, end - at);
        // Only the first TAB splits, so a value may itself contain TABs.
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            doc.values.emplace(line, "");
        else
            doc.values.emplace(line.substr(0, tab), line.substr(tab + 1));
        at = end + 1;
    }
}

DocumentData* CUserDocument::GetDocumentData(const std::string& name) {
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : &it->second;
}

bool CUserDocument::SaveDocument() {
    DocumentData* doc = GetDocumentData(m_current);
    if (!doc) return false;
    std::string text;
    for (const auto& [key, value] : doc->values) text += key + "\t" + value + "\n";
    const std::string path = FolderPath() + doc->fileName;
    // Beside the target, so the rename stays within one folder.
    const std::string temp = path + ".tmp";
    // The user's own data: owner-only, like the folder holding it.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // or sync failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (beforeReplace()) beforeReplace()();
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool CUserDocument::SetValueForKey(const char* key, const char* value) {
    if (!key || !value) return false;
    DocumentData* doc = GetDocumentData(m_current);
    if (!doc) return false;
    // The file format cannot hold these: the pair would come back split.
    if (std::strpbrk(key, "\t\n") || std::strchr(value, '\n')) return false;
    doc->values[key] = value;
    return true;
}

// Null covers a null key, no current group and an absent key alike, so the getters fall back in
// all three cases.
const std::string* CUserDocument::find(const char* key) {
    if (!key) return nullptr;
    DocumentData* doc = GetDocumentData(m_current);
    if (!doc) return nullptr;
    auto it = doc->values.find(key);
    return it == doc->values.end() ? nullptr : &it->second;
}

// The result points into the stored string: copy it before the key is changed or removed, or the
// group is cleared or reloaded.
const char* CUserDocument::GetStringForKey(const char* key, const char* fallback) {
    const std::string* v = find(key);
    return v ? v->c_str() : fallback;
}

int CUserDocument::GetIntegerForKey(const char* key, int fallback) {
    const std::string* v = find(key);
    return v ? eng::CValueCast::strToInt(v->c_str()) : fallback;
}

long long CUserDocument::GetInt64ForKey(const char* key, long long fallback) {
    const std::string* v = find(key);
    return v ? static_cast<long long>(eng::CValueCast::strToInt64(v->c_str())) : fallback;
}

float CUserDocument::GetFloatForKey(const char* key, float fallback) {
    const std::string* v = find(key);
    return v ? eng::CValueCast::strToFloat(v->c_str()) : fallback;
}

double CUserDocument::GetDoubleForKey(const char* key, double fallback) {
    const std::string* v = find(key);
    return v ? eng::CValueCast::strToDouble(v->c_str()) : fallback;
}

bool CUserDocument::GetBoolForKey(const char* key, bool fallback) {
    const std::string* v = find(key);
    return v ? eng::CValueCast::strToInt(v->c_str()) != 0 : fallback;
}

void CUserDocument::RemoveValueForKey(const char* key) {
    if (!key) return;
    if (DocumentData* doc = GetDocumentData(m_current)) doc->values.erase(key);
}

// Keeps the entry and its file name; the file changes only at the next SaveDocument, which then
// leaves it empty.
void CUserDocument::ClearGroupDocument() {
    if (DocumentData* doc = GetDocumentData(m_current)) doc->values.clear();
}

// Writes through this map skip the checks of SetValueForKey, so the caller must keep them: key
// "a\tb" with value "c" would load back as key "a" with value "b\tc".
std::map<std::string, std::string>* CUserDocument::GetValueMap() {
    DocumentData* doc = GetDocumentData(m_current);
    return doc ? &doc->values : nullptr;
}
