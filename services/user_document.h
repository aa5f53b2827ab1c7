// Named groups of text key/value pairs, each group in a file of its own in
// the writable folder.
//
// A group may be tied to the player and to the server, so each account on
// each server has its own copy. The file name is the MD5 digest (32
// upper-case hex digits) of: the player id as an unsigned decimal and a
// space when tied to the player, the server id and a space when tied to the
// server, then the group name; so a group name never reaches a path. Two
// groups of one name opened with different ties are one group in memory
// (the first open decides its file).
//
// File: one line per pair, key TAB value LF, in ascending byte order of the
// keys. A line without TAB is a key with the empty value; a repeated key
// keeps its first value; the last line needs no LF. Keys with a TAB or LF
// and values with a LF cannot be stored and are refused. Saving writes a
// temporary file, syncs it and renames it over the old one, so a crash
// leaves either the old or the new file whole.
//
// Process-wide singleton (`Shared`, `Purge`). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct DocumentData {
    std::string fileName;
    std::map<std::string, std::string> values;
};

class CUserDocument {
public:
    static CUserDocument* Shared();
    static void Purge();

    // Forgets every loaded group (unsaved changes are lost) and sets the
    // ids used in file names.
    void Init(std::int64_t playerId, std::int32_t serverId);
    void OpenGroup(const char* name, bool tieToPlayer, bool tieToServer);
    void LoadDocument(const std::string& name, bool tieToPlayer, bool tieToServer);
    void InitDataWithFile(const std::string& fileName, const std::string& name);
    DocumentData* GetDocumentData(const std::string& name);
    // False when nothing was written (no current group, or the file could
    // not be written; the old file then stays as it was).
    bool SaveDocument();
    // False (nothing stored) for a null text, no current group, a key with a
    // TAB or LF, or a value with a LF.
    bool SetValueForKey(const char* key, const char* value);
    const char* GetStringForKey(const char* key, const char* fallback);
    int GetIntegerForKey(const char* key, int fallback);
    long long GetInt64ForKey(const char* key, long long fallback);
    float GetFloatForKey(const char* key, float fallback);
    double GetDoubleForKey(const char* key, double fallback);
    bool GetBoolForKey(const char* key, bool fallback);
    void RemoveValueForKey(const char* key);
    void ClearGroupDocument();
    std::map<std::string, std::string>* GetValueMap();

    // The file name a group gets with these ties under the current ids.
    std::string FileNameFor(const std::string& name, bool tieToPlayer, bool tieToServer) const;
    static std::string FolderPath();
    // The whole file as bytes; false when it cannot be opened or read.
    static bool ReadWholeFile(const std::string& path, std::string& out);

    // Runs after the temporary file is written and synced, before it
    // replaces the old one (tests stop the process there).
    static void SetBeforeReplaceHook(std::function<void()> hook);

private:
    CUserDocument() = default;
    const std::string* find(const char* key);

    std::map<std::string, DocumentData> m_groups;
    std::string m_current;
    std::int64_t m_playerId = 0;
    std::int32_t m_serverId = 0;
};
