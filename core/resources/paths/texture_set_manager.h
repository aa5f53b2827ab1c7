// Which sprite sheet holds each frame: texture sets from frame name to sheet
// file, one for all languages and one per language, plus the list of
// textures drawn with nearest-neighbour filtering.
//
// Filled by the resource path manager's Init (sheets of the resource map, or
// "TexturePListConfig.xml"), cleared by its Clear. Look-up: the global set
// first, then the current language's. Main thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/object.h"

class CCTextrueSetManager : public eng::Object {
public:
    static CCTextrueSetManager* sharedManager();
    static void purgeManager();

    // Records every frame of the sheet `file` (the flag has no effect).
    void AnalysisTextrueSet(const char* file, bool flag, const char* language);
    void AddTexturePList(const char* frame, const char* sheet, const char* language);
    // The sheet of a frame, or empty when none holds it.
    std::string GetTextrueSet(const char* frame) const;
    void GetTextrueList(const char* sheet, std::vector<std::string>& out) const;
    // Removes the first entry (in frame-name order) of the global set whose
    // sheet is `sheet`.
    void RemoveTextrueSet(const char* sheet);
    bool IsTextureFilterNearest(const char* texture) const;
    void LoadTextureFilterConfig(const char* file);
    void ImportTexturePListXML(const char* file);
    int ExportTexturePListXML(const char* path) const;
    void ImportTexturePListConfig(const char* file);
    int ExportTexturePListConfig(const char* file) const;
    void Clear();

    // The sheet to load for a frame asked for by file name (its bare name),
    // for the sprite-frame cache: empty when the manager is not in use or no
    // set holds the frame, so the name is then loaded as an image of its own.
    std::string SheetForFrameFile(const std::string& file) const;

    void startElement(const std::string& name, const std::map<std::string, std::string>& attributes);
    void endElement(const std::string& name);

    const std::map<std::string, std::string>& GetGlobalSet() const { return m_global; }

private:
    std::map<std::string, std::string> m_global;
    std::set<std::string> m_nearest;
    std::map<std::string, std::map<std::string, std::string>> m_languages;
    std::string m_section;
};
