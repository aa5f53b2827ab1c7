/*
 * Maps bare resource names to folders, picks the language variant, and decides whether a patch
 * package is used. SetResMode has to come before Init, which reads the mode: loose files are
 * registered from resourceMap.txt, while package mode first settles the patch by comparing
 * versions and then imports the texture list. Later look-ups try the absolute folder, the current
 * language's map and the general map, in that order. m_absoluteLock covers the absolute folder
 * alone; the maps are read and written without a lock. The ciphering of file data and the handling
 * of XML elements build on the same manager.
 */
#include "core/resources/paths/res_path_manager.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/resources/codec/crypt.h"
#include "core/resources/paths/res_file_access.h"
#include "core/resources/paths/texture_set_manager.h"
#include "core/tab/tab.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "platform/jni/java_bridge.h"

namespace {

// Created on first use without a lock, so the first sharedManager call has to finish before other
// threads make theirs.
CCResPathManager* g_manager = nullptr;

// The position in this list is the language type that getLanguageTypeByName returns, so reordering
// it changes those numbers. The loop there has the length 10 written out.
const char* const kLanguages[] = {"zh-Hans", "zh-Hant", "en", "jp", "kr", "fr", "it", "de", "es", "ru"};

// Seeds of the encryption configurations: they select the AES key the tools
// encipher resource files with.
const EncryptConfig kEncryptConfigs[] = {
    {0, ".lua", ".enl", 2, 0x2F6B1C35, 0},
    {1, ".luac", ".enc", 2, 0x5D0E7A91, 0},
    {2, ".tab", ".ent", 2, 0x13C4F208, 0},
};

// The Java activity class that lists archive folders on the device.
const char* const kJavaActivity = plat::kEngineActivityClass;

// A function-local static is built on first use, so the lister can be replaced at any point of
// start-up. The default one returns false when the Java activity lacks the method, and AddResPath
// then registers nothing.
CCResPathManager::FolderLister& lister() {
    static CCResPathManager::FolderLister l = [](const std::string& folder, std::vector<std::string>& names) {
        plat::JavaBridge& java = plat::JavaBridge::shared();
        const char* sig = "(Ljava/lang/String;)[Ljava/lang/String;";
        if (!java.hasStatic(kJavaActivity, "getFileInDir", sig)) return false;
        names = java.callStaticStringArray(kJavaActivity, "getFileInDir", sig, {folder});
        return true;
    };
    return l;
}

// The leading decimal integer of a text (0 when none).
int leadingInt(const eng::Bytes& b) {
    // The bytes need not end in a zero, so they are copied into a string before atoi reads them:
    // "12\r\n" gives 12.
    std::string s(b.begin(), b.end());
    return std::atoi(s.c_str());
}

// A failed read and an empty file both come back as no bytes, and callers treat them alike.
eng::Bytes generalRead(const std::string& name, bool terminate = false) {
    eng::Bytes b;
    eng::FileAccess::shared().readFile(name, "rb", terminate, b);
    return b;
}

bool readPackageEntry(const std::string& package, const std::string& entry, int keyId, bool terminate,
                      eng::Bytes& out) {
    if (ResFileAccess* fa = ResFileAccess::current())
        return fa->getFileDataFromPackage(package, entry, keyId, terminate, out);
    return eng::FileAccess::shared().getFileDataFromPackage(package, entry, out);
}

}  // namespace

CCResPathManager* CCResPathManager::sharedManager() {
    if (!g_manager) g_manager = new CCResPathManager();
    return g_manager;
}

// The next sharedManager call builds a new manager, without the maps and settings of this one.
void CCResPathManager::purgeManager() {
    if (g_manager) g_manager->release();
    g_manager = nullptr;
}

void CCResPathManager::SetFolderLister(FolderLister l) { lister() = std::move(l); }

CCResPathManager::CCResPathManager() : m_resConfig(new LoadTable()), m_patchResConfig(new LoadTable()) {}
CCResPathManager::~CCResPathManager() = default;

void CCResPathManager::SetResMode(bool packageMode, const char* pathList, const char* packageName, int keyId,
                                  const char* patchName) {
    // Mode 0 reads from packages, mode 1 from loose files. A null name or path list keeps the
    // earlier value.
    if (packageMode) {
        m_mode = 0;
        m_packageKeyId = keyId;
        if (packageName) m_packageName = packageName;
    } else {
        m_mode = 1;
        if (pathList) m_pathList = pathList;
    }
    // Without a patch name both fields are emptied, and GetPatchResVersion and LoadPatchResConfig
    // take an empty path to mean there is no patch.
    if (patchName && *patchName) {
        m_patchName = patchName;
        m_patchPath = GetPatchResDir() + patchName;
    } else {
        m_patchName.clear();
        m_patchPath.clear();
    }
}

void CCResPathManager::Init() {
    if (m_inited) return;
    Clear();
    // Set after Clear, which resets this flag; the other way round each Init call would load
    // everything again.
    m_inited = true;
    CCTextrueSetManager* sets = CCTextrueSetManager::sharedManager();
    if (m_mode == 1) {
        LoadMultilingualConfig("MultilingualConfig.txt");
        GetResourceMap();
    } else {
        // Must come first: file reads look in the patch package before anything else, so an
        // outdated patch has to be gone before the configuration files below are read.
        InitPatchConfig();
        LoadMultilingualConfig("MultilingualConfig.txt");
        sets->ImportTexturePListXML("TexturePListConfig.xml");
    }
    sets->LoadTextureFilterConfig("TextureFilterNearest.txt");
    // A language chosen before Init is replaced by the default here, so SetLanguage belongs after
    // it.
    m_currentLanguage = m_defaultLanguage;
}

void CCResPathManager::Clear() {
    m_inited = false;
    m_resConfig->Clear();
    m_patchResConfig->Clear();
    // The indexes hold row numbers of the two tables, so they have to be emptied together with
    // them. The folder maps are left alone, and folders registered before Init survive its call to
    // Clear.
    m_resConfigIndex.clear();
    m_patchResConfigIndex.clear();
    CCTextrueSetManager::sharedManager()->Clear();
    if (ResFileAccess* fa = ResFileAccess::current()) fa->closePackage();
}

void CCResPathManager::SetLanguage(const std::string& code) {
    // An empty or unlisted code selects the default, so a code works only once it is in
    // m_languages.
    m_currentLanguage = !code.empty() && m_languages.count(code) ? code : m_defaultLanguage;
}

int CCResPathManager::LoadMultilingualConfig(const char* file) {
    // The list is emptied before the file is read: after a failure no languages are listed, while
    // the earlier default stays.
    m_languages.clear();
    if (!file) return 0;
    eng::Bytes b = generalRead(file);
    if (b.empty()) return 0;
    LoadTable table;
    char* text = new char[b.size()];
    std::memcpy(text, b.data(), b.size());
    if (!table.ReadFileFromBuffer("MultilingualConfig", text, b.size())) return 0;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        const TabEleData* row = table.GetFieldDataByLine(i);
        const char* code = table.GetText(row, 1);
        if (!code) continue;
        // Row 0 names the default language and the rows after it the others; the code is in column
        // 1, and the number in column 0 is not read.
        if (i == 0)
            m_defaultLanguage = code;
        else
            m_languages.insert(code);
    }
    return 1;
}

int CCResPathManager::SaveMultilingualConfig(const char* path) {
    if (!path) return 0;
    std::FILE* f = std::fopen(path, "w");
    if (!f) return 0;
    // The column types come first, then the default as row 0, which is where
    // LoadMultilingualConfig looks for it. The other languages are numbered from 1.
    std::fprintf(f, "INT\tSTRING\n");
    std::fprintf(f, "%d\t%s\n", 0, m_defaultLanguage.c_str());
    int id = 1;
    for (const std::string& l : m_languages) std::fprintf(f, "%d\t%s\n", id++, l.c_str());
    std::fclose(f);
    return 1;
}

std::optional<std::string> CCResPathManager::GetResPath(const char* name) const {
    if (!name) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(m_absoluteLock);
        // Given for unregistered names too, without checking that the file exists there.
        if (!m_absolute.empty()) return m_absolute;
    }
    return GetResPathByName(name, m_currentLanguage);
}

std::optional<std::string> CCResPathManager::GetResPathByName(const char* name, const std::string& language) const {
    if (!name) return std::nullopt;
    if (!language.empty()) {
        // A file without a variant in this language falls through to the general map. No value
        // means the name is unregistered, whereas an empty folder is a valid registration.
        auto l = m_languageMaps.find(language);
        if (l != m_languageMaps.end()) {
            auto f = l->second.find(name);
            if (f != l->second.end()) return f->second;
        }
    }
    auto g = m_fileMap.find(name);
    if (g != m_fileMap.end()) return g->second;
    return std::nullopt;
}

// Looks in the general map alone: files known only to a language map, and the absolute folder, do
// not count.
bool CCResPathManager::IsResExist(const char* name) const { return name && m_fileMap.count(name) > 0; }

std::string CCResPathManager::GetResFullPathByFileName(const char* name) const {
    if (!name) return {};
    std::string n = name;
    std::string r;
    if (n.find_first_of("/\\") != std::string::npos) {
        r = eng::FileAccess::shared().fullPath(n);
    } else {
        auto folder = GetResPath(name);
        r = folder ? *folder + n : n;
    }
    // The prefix is added only when "vyn/" occurs nowhere in the path: "ui/a.png" becomes
    // "vyn/ui/a.png", and "assets/vyn/ui/a.png" stays as it is.
    if (r.find("vyn/") == std::string::npos) r = "vyn/" + r;
    return r;
}

std::string CCResPathManager::GetAndroidResFullPathByFileName(const char* name) const {
    if (!name) return {};
    std::string n = name;
    std::string r;
    if (n.find_first_of("/\\") != std::string::npos) {
        r = eng::FileAccess::shared().fullPath(n);
    } else {
        auto folder = GetResPath(name);
        r = folder ? *folder + n : n;
    }
    std::string ex;
    if (ResFileAccess* fa = ResFileAccess::current()) ex = fa->exResourcePath();
    // Tested before the "vyn/" prefix is added, so files under the external path are laid out
    // without it. With no external path set, the resolved path itself is tested.
    if (eng::FileAccess::exists(ex + r)) return ex + r;
    if (r.find("vyn/") == std::string::npos) r = "vyn/" + r;
    return r;
}

const TabEleData* CCResPathManager::GetResConfigByName(const char* name) const {
    if (!name) return nullptr;
    auto it = m_resConfigIndex.find(name);
    // The row belongs to m_resConfig, so do not keep the pointer across Clear or LoadResConfig.
    return it == m_resConfigIndex.end() ? nullptr : m_resConfig->GetFieldDataByLine(it->second);
}

std::string CCResPathManager::GetPackageNameByFileName(const char* name) const {
    // A file listed in the patch's table answers with the patch path; other names, and null,
    // answer with the base package.
    if (name && m_patchResConfigIndex.count(name)) return m_patchPath;
    return m_packageName;
}

void CCResPathManager::AddResPath(const char* name, const char* folder, const char* language) {
    if (!name && !folder) return;
    const std::string n = name ? name : "", f = folder ? folder : "";
    // emplace keeps the first folder registered for a name, whereas the folder listing and
    // GetResourceMap assign and let the last one win.
    if (!language || !*language)
        m_fileMap.emplace(n, f);
    else
        m_languageMaps[language].emplace(n, f);
}

void CCResPathManager::AddResPath(const char* folder, const char* language) {
    (void)language;  // the listing registers in the general map
    if (!folder) return;
    // The shortened form is used only for texture set paths: "../../ui/" becomes "ui/". The lister
    // and the map get the folder as it was given.
    std::string norm = folder;
    while (!norm.empty() && norm[0] == '/') norm.erase(0, 1);
    while (norm.compare(0, 2, "./") == 0) norm.erase(0, 2);
    while (norm.compare(0, 3, "../") == 0) norm.erase(0, 3);
    std::vector<std::string> names;
    if (!lister()(folder, names)) return;
    for (const std::string& n : names) {
        m_fileMap[n] = folder;
        if (n.find(".plist") != std::string::npos || n.find(".sfdf") != std::string::npos)
            CCTextrueSetManager::sharedManager()->AnalysisTextrueSet((norm + n).c_str(), false, nullptr);
    }
}

void CCResPathManager::GetResourceMap() {
    eng::Bytes b = generalRead("resourceMap.txt");
    std::size_t start = 0;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // A line is handled when its newline is reached, so the last line of the file needs one
        // too.
        if (b[i] != '\n') continue;
        std::string line(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(i));
        start = i + 1;
        std::size_t bar = line.find('|');
        if (bar == std::string::npos) {
            // No folder text: nothing to register.
            continue;
        }
        // "a.plist|ui/icons/" registers a.plist under "ui/icons/".
        std::string name = line.substr(0, bar), folder = line.substr(bar + 1);
        // The map may come from a downloaded patch: its names stay bare and
        // its folders inside the resource tree.
        if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
            (!folder.empty() && !ResFileAccess::isContainedPath(folder))) {
            eng::logLine("Failed to register resource '%s': folder '%s' leaves the resource tree.", name.c_str(),
                         folder.c_str());
            continue;
        }
        // When a name appears twice, the later line wins.
        m_fileMap[name] = folder;
        if (name.find(".plist") != std::string::npos) {
            // The language comes from the font folder in the path: "font/cht/" gives "zh-Hant",
            // and folders outside the three cases give null. It is passed to the texture set only;
            // the file itself stays in the general map.
            const char* lang = nullptr;
            if (folder.find("font/chs") != std::string::npos)
                lang = "zh-Hans";
            else if (folder.find("font/cht") != std::string::npos)
                lang = "zh-Hant";
            else if (folder.find("font/en") != std::string::npos)
                lang = "en";
            CCTextrueSetManager::sharedManager()->AnalysisTextrueSet((folder + name).c_str(), false, lang);
        }
    }
}

std::string CCResPathManager::GetPatchResDir() {
    // Read once, on the first call, so the writable folder must be set before then; later changes
    // are not seen here.
    static const std::string dir = eng::FileAccess::shared().writableFolder();
    return dir;
}

bool CCResPathManager::CreatePatchFilePath() {
    const std::string dir = GetPatchResDir();
    // An existing folder counts as success. mkdir creates one level only, so the parent must
    // already exist.
    if (eng::FileAccess::isDirectory(dir)) return true;
    // Owner only: the folder holds the patch package, whose scripts run.
    if (mkdir(dir.c_str(), 0700) == 0) return true;
    eng::messageBox(dir, "Download Folder Create Failed");
    return false;
}

void CCResPathManager::InitPatchConfig() {
    CreatePatchFilePath();
    const int p = GetPackageResVersion();
    const int q = GetPatchResVersion();
    // Version 0 stands for no patch or no readable version, and then nothing is loaded or deleted.
    if (q == 0) return;
    // The patch must be strictly newer: over package version 5, patch 6 is loaded, while patch 5
    // or 4 is deleted.
    if (q > p) {
        LoadPatchResConfig();
        return;
    }
    // GetPatchResVersion has just opened the patch, and its slot would go on serving entries of
    // the deleted file if it were not closed first.
    if (ResFileAccess* fa = ResFileAccess::current()) fa->closePackage();
    eng::FileAccess::remove(m_patchPath);
}

int CCResPathManager::LoadPatchResConfig() {
    m_patchResConfigIndex.clear();
    if (m_patchPath.empty() || !eng::FileAccess::exists(m_patchPath)) return 0;
    eng::Bytes b;
    if (!readPackageEntry(m_patchPath, "ResConfig.tab", m_packageKeyId, false, b) || b.empty()) return 0;
    char* text = new char[b.size()];
    std::memcpy(text, b.data(), b.size());
    if (!m_patchResConfig->ReadFileFromBuffer("PatchRes", text, b.size())) return 0;
    for (int i = 0; i < m_patchResConfig->GetRowCount(); ++i) {
        const char* n = m_patchResConfig->GetText(m_patchResConfig->GetFieldDataByLine(i), 1);
        // Column 1 holds the file name. When a name is listed twice, the first row is kept.
        if (n) m_patchResConfigIndex.emplace(n, i);
    }
    return 1;
}

void CCResPathManager::LoadResConfig() {
    m_resConfig->Clear();
    m_resConfig->ReadFileFromBuffer("ResConfig.tab");
    // The row numbers belong to the table just replaced, so the index is rebuilt from nothing.
    m_resConfigIndex.clear();
    for (int i = 0; i < m_resConfig->GetRowCount(); ++i) {
        const TabEleData* row = m_resConfig->GetFieldDataByLine(i);
        if (!row) break;
        const char* n = m_resConfig->GetText(row, 1);
        if (n) m_resConfigIndex.emplace(n, i);
    }
}

int CCResPathManager::GetPackageResVersion() {
    // Zero doubles as "not read yet": a known version is kept and Clear does not reset it, while a
    // failed read is tried again on the next call.
    if (m_packageVersion) return m_packageVersion;
    eng::Bytes b;
    if (m_mode == 0 && !m_packageName.empty()) {
        // The package's own version, not the patch's: the patch must be
        // compared with what it patches.
        readPackageEntry(m_packageName, "version.txt", m_packageKeyId, false, b);
    } else {
        b = generalRead("version.txt");
    }
    m_packageVersion = leadingInt(b);
    return m_packageVersion;
}

// Read from the patch on each call, unlike the package's version; a missing file, entry or number
// gives 0.
int CCResPathManager::GetPatchResVersion() const {
    if (m_patchPath.empty() || !eng::FileAccess::exists(m_patchPath)) return 0;
    eng::Bytes b;
    if (!readPackageEntry(m_patchPath, "version.txt", m_packageKeyId, false, b)) return 0;
    return leadingInt(b);
}

// The result points into a static table, so it stays valid and must not be freed; an unknown id
// gives null.
const EncryptConfig* CCResPathManager::GetEncryptConfig(int id) {
    for (const EncryptConfig& c : kEncryptConfigs)
        if (c.id == id) return &c;
    return nullptr;
}

namespace {
// Sets up the cipher module, claims a slot, loads the key from the seed, asks for an upper bound
// of the output size and then runs. Failures fall through to the end rather than return early,
// because the slot must be removed and the module destroyed each time. An empty result means bad
// input, an unknown id or a failed step.
CCFileData runCipher(const unsigned char* data, std::size_t len, int id, bool encrypt, bool terminate) {
    const EncryptConfig* c = CCResPathManager::GetEncryptConfig(id);
    if (!data || !len || !c) return CCFileData();
    initQvCryptModule();
    int slot = addCrypt(c->cryptAlgorithm, c->compressAlgorithm);
    CCFileData result;
    if (slot >= 0 && setCrypt(c->cryptAlgorithm, c->compressAlgorithm, c->seed, slot)) {
        std::size_t bound = 0;
        if (encrypt)
            getEncryptedBufferSize(data, len, &bound, slot);
        else
            getDecryptedBufferSize(data, len, &bound, slot);
        // The upper limit leaves room for the terminator: 0xfffffffe plus 1 still fits the 32-bit
        // size of CCFileData.
        if (bound > 0 && bound <= 0xfffffffeULL) {
            unsigned char* buf = new unsigned char[bound + (terminate ? 1 : 0)];
            // Goes in as the capacity and comes back as the real length, which may be below the
            // bound. The terminator is written at that length and is not counted in the size.
            std::size_t n = bound;
            int ok = encrypt ? encryptBuffer(data, len, buf, &n, slot) : decryptBuffer(data, len, buf, &n, slot);
            if (ok) {
                if (terminate) buf[n] = 0;
                result = CCFileData(buf, static_cast<uint32_t>(n));
            } else {
                delete[] buf;
            }
        }
    }
    if (slot >= 0) removeCrypt(slot);
    destroyQvCryptModule();
    return result;
}
}  // namespace

CCFileData CCResPathManager::GetEncryptedFileData(const unsigned char* data, std::size_t len, int id) const {
    return runCipher(data, len, id, true, false);
}

CCFileData CCResPathManager::GetDecryptedFileData(const unsigned char* data, std::size_t len, int id,
                                                  bool terminate) const {
    return runCipher(data, len, id, false, terminate);
}

CCFileData CCResPathManager::GetDecryptedFileData(const char* path, int id) const {
    // An unknown id is turned away before the file is read.
    if (!path || !GetEncryptConfig(id)) return CCFileData();
    eng::FileAccess& fa = eng::FileAccess::shared();
    eng::Bytes b = generalRead(fa.fullPath(path));
    if (b.empty()) return CCFileData();
    return GetDecryptedFileData(b.data(), b.size(), id, false);
}

// "en" gives 2. An unknown code gives 0, the same value as "zh-Hans".
int CCResPathManager::getLanguageTypeByName(const std::string& code) {
    for (int i = 0; i < 10; ++i)
        if (code == kLanguages[i]) return i;
    return 0;
}

// Elements take effect in document order, so BasePath has to precede the paths that build on it. A
// missing attribute reads as an empty string, which makes folderOf return the base folder itself
// in base-relative mode.
void CCResPathManager::startElement(const std::string& name, const std::map<std::string, std::string>& a) {
    auto attr = [&](const char* k) {
        auto it = a.find(k);
        return it == a.end() ? std::string() : it->second;
    };
    auto folderOf = [&](const std::string& n) {
        return m_baseRelative ? m_baseFolder + n : eng::FileAccess::shared().fullPath(n);
    };
    if (name == "BasePath") {
        // The first base folder is kept; later BasePath elements do not replace it.
        if (m_baseFolder.empty()) m_baseFolder = attr("Name");
    } else if (name == "RelativePath") {
        AddResPath(folderOf(attr("Name")).c_str(), nullptr);
    } else if (name == "Multilingual") {
        m_defaultLanguage = attr("Default");
    } else if (name == "Language") {
        const std::string code = attr("Name");
        AddResPath(folderOf(attr("RelativePath")).c_str(), code.c_str());
        m_languages.insert(code);
    }
}

namespace {

// The path with "." and ".." resolved by its text alone; ".." above the top
// stays at the top.
std::string lexicallyNormal(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    // The bound is inclusive so that the part after the last separator is handled too. The result
    // starts with "/" even for relative input, and does not end in one unless it is just "/":
    // "/a/./b/../c/" gives "/a/c" and "/../x" gives "/x".
    while (i <= path.size()) {
        const std::size_t j = std::min(path.find_first_of("/\\", i), path.size());
        const std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

// `path` must already be normalised; only the root is normalised here. The slash added to the root
// keeps siblings out: "/data/app2" is not inside "/data/app".
bool isInside(const std::string& path, const std::string& root) {
    if (root.empty()) return false;
    const std::string r = lexicallyNormal(root);
    return path == r || path.compare(0, r.size() + 1, r == "/" ? r : r + "/") == 0;
}

}  // namespace

// A folder from a script or a data file answers every look-up while it is
// set, so it must lie inside the resource root or the writable folder.
void CCResPathManager::SetAbsoluteResPath(const std::string& folder) {
    // An empty folder skips the check and is stored, which ends the override and brings the maps
    // back into use.
    if (!folder.empty()) {
        eng::FileAccess& fa = eng::FileAccess::shared();
        const std::string root = fa.resourceRoot();
        bool inside;
        // Example with the root "/data/app": "/data/app/ui/../x/" resolves to "/data/app/x" and is
        // accepted, while the relative "../x/" resolves to "/data/x" and is refused.
        if (eng::FileAccess::isAbsolute(folder)) {
            const std::string full = lexicallyNormal(folder);
            inside = isInside(full, root) || isInside(full, fa.writableFolder());
        } else {
            // Relative to the resource root (the working folder without one).
            inside = root.empty() ? eng::FileAccess::isContainedPath(folder)
                                  : isInside(lexicallyNormal(root + "/" + folder), root);
        }
        if (!inside) {
            eng::logLine("CCResPathManager: refused the resource folder %s (outside the resource and writable folders)",
                         folder.c_str());
            // A refused folder leaves the earlier one in force.
            return;
        }
    }
    std::lock_guard<std::mutex> lock(m_absoluteLock);
    // Stored as given, not in its normalised form. Look-ups append the bare name directly, so the
    // folder should end in a separator.
    m_absolute = folder;
}

std::string CCResPathManager::GetAbsoluteResPath() const {
    std::lock_guard<std::mutex> lock(m_absoluteLock);
    return m_absolute;
}

// Leaving the scope clears the folder and does not restore an earlier one, so an inner object also
// ends the override of an outer one.
CResManagerTempPath::~CResManagerTempPath() { CCResPathManager::sharedManager()->SetAbsoluteResPath(""); }
