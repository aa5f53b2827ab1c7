// The resource path manager: bare resource file names to folders inside the
// resource tree, the languages, the patch package and resource versions, and
// the encryption configurations of resource files.
//
// Folder look-up: the absolute resource folder when set, else the current
// language's map, else the general map. Path mode (the game's) fills the
// general map from "resourceMap.txt"; package mode version-checks the patch
// package and indexes its "ResConfig.tab". Names read from data files
// (the resource map) never reach outside the resource tree: absolute folders
// and ".." are skipped with a log line.
//
// Configuration runs on the main thread during start-up; look-ups may also
// come from the image-loading thread, so the absolute folder (which scripts
// change at run time) is locked and every look-up returns a copy.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/resources/paths/file_data.h"
#include "engine/base/object.h"

class LoadTable;
union TabEleData;

struct EncryptConfig {
    int32_t id;
    const char* plainExtension;
    const char* encryptedExtension;
    int32_t cryptAlgorithm;
    int32_t seed;
    int32_t compressAlgorithm;
};

class CCResPathManager : public eng::Object {
public:
    static CCResPathManager* sharedManager();
    static void purgeManager();

    CCResPathManager();
    ~CCResPathManager() override;

    void SetResMode(bool packageMode, const char* pathList, const char* packageName, int keyId, const char* patchName);
    void Init();
    void Clear();
    void SetLanguage(const std::string& code);
    int LoadMultilingualConfig(const char* file);
    int SaveMultilingualConfig(const char* path);

    std::optional<std::string> GetResPath(const char* name) const;
    std::optional<std::string> GetResPathByName(const char* name, const std::string& language) const;
    bool IsResExist(const char* name) const;
    std::string GetResFullPathByFileName(const char* name) const;
    std::string GetAndroidResFullPathByFileName(const char* name) const;
    // The row of "ResConfig.tab" whose second column is `name`, or null.
    const TabEleData* GetResConfigByName(const char* name) const;
    std::string GetPackageNameByFileName(const char* name) const;

    void AddResPath(const char* name, const char* folder, const char* language);
    void AddResPath(const char* folder, const char* language);
    void GetResourceMap();

    static std::string GetPatchResDir();
    bool CreatePatchFilePath();
    void InitPatchConfig();
    int LoadPatchResConfig();
    void LoadResConfig();
    int GetPackageResVersion();
    int GetPatchResVersion() const;

    static const EncryptConfig* GetEncryptConfig(int id);
    CCFileData GetEncryptedFileData(const unsigned char* data, std::size_t len, int id) const;
    CCFileData GetDecryptedFileData(const unsigned char* data, std::size_t len, int id, bool terminate) const;
    CCFileData GetDecryptedFileData(const char* path, int id) const;

    static int getLanguageTypeByName(const std::string& code);

    // The path-list reader (SAX delegate); attributes by name, missing ones
    // read as empty text.
    void startElement(const std::string& name, const std::map<std::string, std::string>& attributes);
    void endElement(const std::string&) {}
    void textHandler(const std::string&) {}

    // The absolute folder: when non-empty, the answer to every look-up. A
    // folder outside the resource root and the writable folder (".."
    // resolved; a relative one is taken from the resource root) is refused
    // with a log line and changes nothing; empty clears it.
    void SetAbsoluteResPath(const std::string& folder);
    std::string GetAbsoluteResPath() const;
    void SetBaseRelative(bool on) { m_baseRelative = on; }

    bool IsPackageMode() const { return m_mode == 0; }
    bool IsInited() const { return m_inited; }
    int GetPackageKeyId() const { return m_packageKeyId; }
    const std::string& GetPackageName() const { return m_packageName; }
    const std::string& GetPatchPackageName() const { return m_patchName; }
    const std::string& GetPatchPackagePath() const { return m_patchPath; }
    const std::string& GetPathListFile() const { return m_pathList; }
    const std::string& GetCurrentLanguage() const { return m_currentLanguage; }
    const std::string& GetDefaultLanguage() const { return m_defaultLanguage; }
    const std::set<std::string>& GetLanguages() const { return m_languages; }
    const std::map<std::string, std::string>& GetFileMap() const { return m_fileMap; }

    // Lists the files of an archive folder (the Java side's getFileInDir on
    // the device). Defaults to the Java bridge; tests replace it.
    using FolderLister = std::function<bool(const std::string& folder, std::vector<std::string>& names)>;
    static void SetFolderLister(FolderLister lister);

private:
    std::map<std::string, std::string> m_fileMap;
    std::map<std::string, std::map<std::string, std::string>> m_languageMaps;
    mutable std::mutex m_absoluteLock;
    std::string m_absolute;
    std::string m_baseFolder;
    bool m_baseRelative = true;
    bool m_inited = false;
    int m_mode = 1;
    int m_packageVersion = 0;
    std::string m_packageName;
    std::string m_patchName;
    std::string m_patchPath;
    int m_packageKeyId = 0;
    std::string m_pathList;
    std::unique_ptr<LoadTable> m_resConfig;
    std::unique_ptr<LoadTable> m_patchResConfig;
    std::map<std::string, int> m_resConfigIndex;
    std::map<std::string, int> m_patchResConfigIndex;
    std::string m_currentLanguage;
    std::string m_defaultLanguage = "en";
    std::set<std::string> m_languages;
};

// Clears the absolute resource folder when the scope ends.
class CResManagerTempPath {
public:
    CResManagerTempPath() = default;
    ~CResManagerTempPath();
    CResManagerTempPath(const CResManagerTempPath&) = delete;
    CResManagerTempPath& operator=(const CResManagerTempPath&) = delete;
};
