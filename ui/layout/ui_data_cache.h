// Reading and writing ".uii" layout files, and the cache of read layouts.
//
// A layout is read once and kept under its file's base name (the name
// without folder and extension), so two folders holding the same file name
// share one layout. The file is UTF-8 XML: a root "UIWindow" with
// "PlatformSize", nested "UINode" elements ("Type", "Name") holding
// "Property" elements ("Name", "Value") and their child nodes.
#pragma once

#include <string>
#include <vector>

#include "core/resources/paths/sax_reader.h"
#include "engine/base/object.h"
#include "engine/base/ref_map.h"
#include "ui/layout/ui_data.h"

class CUIDataCache : public eng::Object {
public:
    static CUIDataCache* sharedDataCache();
    // The cache if it exists; never creates it.
    static CUIDataCache* existing();
    static void purgeSharedCache();

    CUIInterfaceData* GetUIInterfaceData(const std::string& name) const { return m_layouts.get(name); }
    // Null for an empty name; the cached layout, or a new empty one cached
    // under the name.
    CUIInterfaceData* CreateUIInterfaceData(const std::string& name);
    // The layout cached under the path's base name, or one read from the
    // path. A file that cannot be read or parsed gives the empty (or partly
    // filled) layout, logged and marked `readFailed`; null only for an empty
    // base name.
    CUIInterfaceData* ReadUIInterfaceData(const std::string& path);
    // Writes under the writable folder only: `path` is a contained name
    // relative to it, or a full path inside it. False (logged) otherwise or
    // when the file cannot be written.
    bool WriteUIInterfaceData(CUIInterfaceData* layout, const std::string& path);
    void RemoveAllData() { m_layouts.clear(); }
    std::size_t GetLayoutNum() const { return m_layouts.count(); }

    // The next record tag (from 1, never reset).
    static int ApplyUITag();
    // A new autoreleased record of the kind with the next record tag; null
    // outside 0 to 17.
    static CUIBaseData* CreateUIDataByType(int type);
    // A new record owned by the caller (count 1); null outside 0 to 17.
    static CUIBaseData* NewUIDataByType(int type);

    // The file name without folder and extension.
    static std::string BaseName(const std::string& path);

private:
    CUIDataCache() = default;
    eng::RefMap<std::string, CUIInterfaceData> m_layouts;
};

class CUIDataSerializerImpl : public eng::Object {
public:
    static CUIDataSerializerImpl* sharedDataSerializerImpl();
    static CUIDataSerializerImpl* existing();
    static void purgeSharedImpl();

    // Fills `layout` from the file; false when it cannot be read or parsed
    // (what was read before the error stays).
    bool ReadData(CUIInterfaceData* layout, const std::string& path);
    // Writes the layout to the full path `path`; false when the document
    // cannot be made or saved.
    bool WriteData(CUIInterfaceData* layout, const std::string& path);

    void startElement(const std::string& element, const resxml::OrderedAttributes& attributes);
    void endElement(const std::string& element);
    void textHandler(const char*, int) {}

    // The value of a keyword among the attributes, or "".
    static std::string valueForKey(const char* key, const resxml::OrderedAttributes& attributes);

private:
    CUIDataSerializerImpl() = default;

    CUIInterfaceData* m_currentLayout = nullptr;
    std::vector<int> m_nodeStack;
    int m_nodeCounter = 0;
    // Depth inside a node of unknown type, whose whole subtree is skipped.
    int m_skipDepth = 0;
};
