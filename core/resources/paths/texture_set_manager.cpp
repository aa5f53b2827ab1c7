/*
 * Keeps maps from frame name to sheet, one shared and one per language, and answers which sheet a
 * frame comes from. Entries arrive through AddTexturePList, whether read from a sheet, from a list
 * of sheets or from XML; during an XML import the SAX callbacks use m_section to remember which
 * language is open. The exports write sheets by bare name. A separate set of texture names, loaded
 * from a text file, answers the nearest-filter question and is untouched by the XML import.
 */
#include "core/resources/paths/texture_set_manager.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <cstdio>

#include "core/resources/paths/res_path_manager.h"
#include "core/resources/paths/sax_reader.h"
#include "engine/data/file_access.h"

namespace {

CCTextrueSetManager* g_manager = nullptr;

// Both separators count, so "ui\icons/a.png" gives "a.png"; a path with neither comes back whole.
std::string bareName(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Lines split at LF and CR; the last line counts without a terminator; empty
// lines are skipped.
std::vector<std::string> lines(const eng::Bytes& b) {
    std::vector<std::string> out;
    std::string cur;
    for (unsigned char c : b) {
        // A CR LF pair ends one line: CR stores it, then LF finds `cur` empty and stores nothing.
        if (c == '\n' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += static_cast<char>(c);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

CCTextrueSetManager* CCTextrueSetManager::sharedManager() {
    if (!g_manager) g_manager = new CCTextrueSetManager();
    return g_manager;
}

void CCTextrueSetManager::purgeManager() {
    if (g_manager) g_manager->release();
    g_manager = nullptr;
}

void CCTextrueSetManager::AnalysisTextrueSet(const char* file, bool, const char* language) {
    if (!file) return;
    eng::FileAccess& fa = eng::FileAccess::shared();
    const std::string full = fa.fullPath(file);
    eng::Bytes data;
    if (!fa.readFile(full, "rb", false, data) || data.empty()) return;
    resxml::SheetInfo info;
    if (!resxml::readSheet(data.data(), data.size(), info)) return;
    // The value stored is the resolved path, so GetTextrueList and RemoveTextrueSet match these
    // entries only when given that same string.
    for (const std::string& frame : info.frames) AddTexturePList(frame.c_str(), full.c_str(), language);
}

// A frame recorded twice in the same set keeps the later sheet. A null or empty language selects
// the global set; a new language code gets its map on first use.
void CCTextrueSetManager::AddTexturePList(const char* frame, const char* sheet, const char* language) {
    if (!frame || !sheet) return;
    if (language && *language)
        m_languages[language][frame] = sheet;
    else
        m_global[frame] = sheet;
}

std::string CCTextrueSetManager::GetTextrueSet(const char* frame) const {
    if (!frame) return {};
    auto g = m_global.find(frame);
    if (g != m_global.end()) return g->second;
    // Read at each miss in the global set, so a change of language takes effect at the next
    // look-up without refilling anything.
    const std::string& lang = CCResPathManager::sharedManager()->GetCurrentLanguage();
    auto l = m_languages.find(lang);
    if (l != m_languages.end()) {
        auto f = l->second.find(frame);
        if (f != l->second.end()) return f->second;
    }
    return {};
}

// Appends to `out` without clearing it, and searches the global set alone.
void CCTextrueSetManager::GetTextrueList(const char* sheet, std::vector<std::string>& out) const {
    if (!sheet) return;
    for (const auto& [frame, s] : m_global)
        if (s == sheet) out.push_back(frame);
}

void CCTextrueSetManager::RemoveTextrueSet(const char* sheet) {
    if (!sheet) return;
    for (auto it = m_global.begin(); it != m_global.end(); ++it) {
        if (it->second == sheet) {
            // Erasing invalidates `it`, so the loop must end here; going on to ++it would be
            // undefined behaviour.
            m_global.erase(it);
            return;
        }
    }
}

bool CCTextrueSetManager::IsTextureFilterNearest(const char* texture) const {
    return texture && !m_nearest.empty() && m_nearest.count(texture) > 0;
}

void CCTextrueSetManager::LoadTextureFilterConfig(const char* file) {
    // Cleared before the checks, so a null or empty name or an unreadable file leaves the list
    // empty.
    m_nearest.clear();
    if (!file || !*file) return;
    eng::FileAccess& fa = eng::FileAccess::shared();
    eng::Bytes data;
    if (!fa.readFile(fa.fullPath(file), "rb", false, data)) return;
    for (const std::string& l : lines(data)) m_nearest.insert(l);
}

void CCTextrueSetManager::ImportTexturePListXML(const char* file) {
    if (!file) return;
    // The old sets go before the file is read, so a failed read leaves them empty; only a null
    // name keeps them.
    m_global.clear();
    m_languages.clear();
    m_section.clear();
    eng::FileAccess& fa = eng::FileAccess::shared();
    eng::Bytes data;
    if (!fa.readFile(fa.fullPath(file), "rb", false, data) || data.empty()) return;
    resxml::SaxHandlers h;
    h.start = [this](const std::string& n, const resxml::Attributes& a) { startElement(n, a); };
    h.end = [this](const std::string& n) { endElement(n); };
    resxml::parse(data.data(), data.size(), h);
}

void CCTextrueSetManager::startElement(const std::string& name, const std::map<std::string, std::string>& a) {
    auto attr = [&](const char* k) {
        auto it = a.find(k);
        return it == a.end() ? std::string() : it->second;
    };
    if (name == "PListSet") {
        // Inside a Language element named "en" the entry goes to that language's map; with
        // m_section empty it goes to the global set.
        AddTexturePList(attr("TextureName").c_str(), attr("PlistName").c_str(),
                        m_section.empty() ? nullptr : m_section.c_str());
    } else if (name == "Language") {
        m_section = attr("Name");
    } else if (name == "Global") {
        m_section.clear();
    }
}

void CCTextrueSetManager::endElement(const std::string& name) {
    if (name == "Language") m_section.clear();
}

// A sheet held as "res/ui.plist" is written as "ui.plist", so importing the result does not
// restore the folder. The nodes all hang from `doc`, so the one xmlFreeDoc releases the whole
// tree.
int CCTextrueSetManager::ExportTexturePListXML(const char* path) const {
    if (!path) return 0;
    xmlDoc* doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc) return 0;
    xmlNode* root = xmlNewNode(nullptr, BAD_CAST "TextureSet");
    xmlDocSetRootElement(doc, root);
    auto addSet = [](xmlNode* parent, const std::map<std::string, std::string>& set) {
        for (const auto& [frame, sheet] : set) {
            xmlNode* n = xmlNewChild(parent, nullptr, BAD_CAST "PListSet", nullptr);
            xmlNewProp(n, BAD_CAST "TextureName", BAD_CAST frame.c_str());
            xmlNewProp(n, BAD_CAST "PlistName", BAD_CAST bareName(sheet).c_str());
        }
    };
    for (const auto& [code, set] : m_languages) {
        xmlNode* l = xmlNewChild(root, nullptr, BAD_CAST "Language", nullptr);
        xmlNewProp(l, BAD_CAST "Name", BAD_CAST code.c_str());
        addSet(l, set);
    }
    xmlNode* g = xmlNewChild(root, nullptr, BAD_CAST "Global", nullptr);
    addSet(g, m_global);
    int r = xmlSaveFormatFileEnc(path, doc, "UTF-8", 1);
    xmlFreeDoc(doc);
    return r >= 0 ? 1 : 0;
}

// The list file is opened under the name as given, while each line is resolved by
// AnalysisTextrueSet. Entries are added to the global set without clearing it.
void CCTextrueSetManager::ImportTexturePListConfig(const char* file) {
    if (!file) return;
    eng::Bytes data;
    if (!eng::FileAccess::shared().readFile(file, "rb", false, data)) return;
    for (const std::string& l : lines(data)) AnalysisTextrueSet(l.c_str(), false, nullptr);
}

int CCTextrueSetManager::ExportTexturePListConfig(const char* file) const {
    if (!file) return 0;
    // The set sorts the names and drops repeats: a sheet with fifty frames gives one line.
    std::set<std::string> sheets;
    for (const auto& entry : m_global) sheets.insert(bareName(entry.second));
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return 0;
    for (const std::string& s : sheets) std::fprintf(f, "%s\n", s.c_str());
    // Buffered text may reach the disk only at fclose, so its result decides success.
    return std::fclose(f) == 0 ? 1 : 0;
}

void CCTextrueSetManager::Clear() {
    m_global.clear();
    m_languages.clear();
    m_section.clear();
    m_nearest.clear();
}

std::string CCTextrueSetManager::SheetForFrameFile(const std::string& file) const {
    if (file.empty() || !CCResPathManager::sharedManager()->IsInited()) return {};
    return GetTextrueSet(bareName(file).c_str());
}
