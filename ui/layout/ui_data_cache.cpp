/*
 * Turns layout files into trees of tagged records and back, and keeps each layout it has read
 * under its base name. A read looks in the cache first; on a miss an empty layout is cached, then
 * a SAX parse fills it through startElement and endElement, which share a stack of open node tags
 * and a skip depth. Writing follows the tags down from the roots, builds a libxml2 document and
 * saves it as UTF-8. The cache and the serializer are created on first use, without locking.
 */
#include "ui/layout/ui_data_cache.h"

#include <libxml/tree.h>

#include <cstdio>

#include "engine/base/diagnostics.h"
#include "engine/base/utf8_clean.h"
#include "engine/data/file_access.h"

namespace {

CUIDataCache* g_cache = nullptr;
CUIDataSerializerImpl* g_serializer = nullptr;
// One counter serves all layouts, so a tag is unique across them and not just within its own. Tags
// start at 1, which leaves -1 free to mean "no parent".
int g_recordTags = 0;

const char* const kKeywords[] = {"UIWindow", "PlatformSize", "UINode", "Type", "Name", "Property", "Value"};

// The match is exact, so "type" does not pass for "Type". The list is not split by element:
// "Value" on a UINode passes here and is simply not looked up.
bool isKeyword(const std::string& s) {
    for (const char* k : kKeywords)
        if (s == k) return true;
    return false;
}

// Uses the same encoding that startElement decodes for "PlatformSize"; the two must change
// together or written sizes stop reading back.
std::string sizeText(const eng::Size& s) {
    UIPropValue v;
    v.x = s.width;
    v.y = s.height;
    return UIEncodeValue({UIA_AbsoluteSize, UIPropEnc::Size, UI_ENUM_NONE, ""}, v);
}

// Attribute text as XML 1.0 can hold it: what is written reads back.
struct X {
    explicit X(const std::string& s) : text(eng::cleanUtf8(s, eng::TextClean::XML)) {}
    explicit X(const char* s) : X(std::string(s ? s : "")) {}
    // The pointer lasts only as long as the X. A temporary is enough as a call argument, because
    // xmlNewProp copies the text before the call ends.
    operator const xmlChar*() const { return BAD_CAST text.c_str(); }
    std::string text;
};

// Roots come in at depth 0, so at most 257 levels are written; a record listing itself as its only
// child appears 257 times and then stops. A child tag with no record arrives as null and is left
// out.
void writeRecord(xmlNodePtr parent, CUIBaseData* record, CUIInterfaceData* layout, int depth) {
    // A record tree read from a file has no cycles; an exported or hand-made
    // one is bounded all the same.
    if (!record || depth > 256) return;
    xmlNodePtr node = xmlNewChild(parent, nullptr, BAD_CAST "UINode", nullptr);
    xmlNewProp(node, BAD_CAST "Type", X(record->GetTypeName()));
    xmlNewProp(node, BAD_CAST "Name", X(record->name));
    CUIDataOutput out;
    record->OutputData(out);
    for (std::size_t i = 0; i < out.GetDataNum(); ++i) {
        xmlNodePtr p = xmlNewChild(node, nullptr, BAD_CAST "Property", nullptr);
        // The text goes in raw: libxml2 escapes characters such as & in attribute values when the
        // document is saved.
        xmlNewProp(p, BAD_CAST "Name", X(out.GetName(i)));
        xmlNewProp(p, BAD_CAST "Value", X(out.GetValue(i)));
    }
    for (int child : record->childTags) writeRecord(node, layout->GetUIDataByTag(child), layout, depth + 1);
}

}  // namespace

// ---- cache -------------------------------------------------------------------------

CUIDataCache* CUIDataCache::sharedDataCache() {
    if (!g_cache) g_cache = new CUIDataCache();
    return g_cache;
}
CUIDataCache* CUIDataCache::existing() { return g_cache; }
void CUIDataCache::purgeSharedCache() {
    CUIDataCache* c = g_cache;
    // Cleared before the release, so code run by the destructor finds no cache through existing()
    // instead of one being destroyed.
    g_cache = nullptr;
    if (c) c->release();
}

std::string CUIDataCache::BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched only after the folder is cut off, so a dot in a folder name does no harm. Only the
    // last extension goes: "ui/bag.v2.uii" gives "bag.v2", while ".uii" gives an empty name, which
    // the cache refuses.
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

CUIInterfaceData* CUIDataCache::CreateUIInterfaceData(const std::string& name) {
    if (name.empty()) return nullptr;
    if (CUIInterfaceData* d = m_layouts.get(name)) return d;
    eng::Ref<CUIInterfaceData> d = eng::Ref<CUIInterfaceData>::adopt(new CUIInterfaceData());
    d->name = name;
    m_layouts.set(name, d.get());
    return d.get();
}

CUIInterfaceData* CUIDataCache::ReadUIInterfaceData(const std::string& path) {
    const std::string base = BaseName(path);
    if (base.empty()) return nullptr;
    if (CUIInterfaceData* d = m_layouts.get(base)) return d;
    // The layout enters the cache before parsing and stays there if parsing fails, so later calls
    // return the same marked layout without trying the file again.
    CUIInterfaceData* d = CreateUIInterfaceData(base);
    if (!CUIDataSerializerImpl::sharedDataSerializerImpl()->ReadData(d, path)) {
        d->readFailed = true;
        eng::logLine("ui: layout %s could not be read or parsed; the window is left without those widgets",
                     path.c_str());
    }
    return d;
}

bool CUIDataCache::WriteUIInterfaceData(CUIInterfaceData* layout, const std::string& path) {
    if (!layout) return false;
    eng::FileAccess& fa = eng::FileAccess::shared();
    const std::string folder = fa.writableFolder();
    // Both accepted forms of path are reduced to a name relative to the writable folder, so one
    // containment check covers them. A full path elsewhere becomes empty and is refused with the
    // rest.
    std::string rel = path;
    if (eng::FileAccess::isAbsolute(path)) {
        if (path.compare(0, folder.size(), folder) != 0)
            rel.clear();
        else
            rel = path.substr(folder.size());
    }
    if (rel.empty() || !eng::FileAccess::isContainedPath(rel)) {
        eng::logLine("ui: layout %s not written: layouts are written only inside the writable folder", path.c_str());
        return false;
    }
    const std::string full = folder + rel;
    const std::size_t slash = full.find_last_of('/');
    if (slash != std::string::npos) eng::FileAccess::makeDirs(full.substr(0, slash));
    return CUIDataSerializerImpl::sharedDataSerializerImpl()->WriteData(layout, full);
}

int CUIDataCache::ApplyUITag() { return ++g_recordTags; }

CUIBaseData* CUIDataCache::NewUIDataByType(int type) {
    CUIBaseData* r = nullptr;
    switch (type) {
        case UI_NODE_CUSTOM: r = new CUIData_Custom(); break;
        case UI_NODE_TEXTURE: r = new CUIData_Texture(); break;
        case UI_NODE_SPRITE_BUTTON: r = new CUIData_SpriteButton(); break;
        case UI_NODE_TEXT: r = new CUIData_Text(); break;
        case UI_NODE_LIST: r = new CUIData_List(); break;
        case UI_NODE_SKELETON: r = new CUIData_Skeleton(); break;
        case UI_NODE_EFFECT: r = new CUIData_Effect(); break;
        case UI_NODE_ACTION_BTN: r = new CUIData_ActionBtn(); break;
        case UI_NODE_NOTE_PAD: r = new CUIData_NotePad(); break;
        case UI_NODE_FLOAT_PAD: r = new CUIData_FloatPad(); break;
        case UI_NODE_SLIDER_BAR: r = new CUIData_SliderBar(); break;
        case UI_NODE_MAP_LAYER: r = new CUIData_MapLayer(); break;
        case UI_NODE_UV_ANIMATION: r = new CUIData_UVAnimation(); break;
        case UI_NODE_HEAT_DISTURB_SPRITE: r = new CUIData_HeatDisturbSprite(); break;
        case UI_NODE_SCENE_DISTURB_SPRITE: r = new CUIData_SceneDisturbSprite(); break;
        case UI_NODE_FLOW_BALL: r = new CUIData_FlowBall(); break;
        case UI_NODE_SPINE: r = new CUIData_Spine(); break;
        case UI_NODE_BMFONT: r = new CUIData_BMFont(); break;
        // Also reached with the -1 of an unknown type name; no tag is used up. A kind added to the
        // enumeration needs its own case above, or its nodes are skipped on reading.
        default: return nullptr;
    }
    r->tag = ApplyUITag();
    return r;
}

CUIBaseData* CUIDataCache::CreateUIDataByType(int type) {
    CUIBaseData* r = NewUIDataByType(type);
    if (r) r->autorelease();
    return r;
}

// ---- serializer --------------------------------------------------------------------

CUIDataSerializerImpl* CUIDataSerializerImpl::sharedDataSerializerImpl() {
    if (!g_serializer) g_serializer = new CUIDataSerializerImpl();
    return g_serializer;
}
CUIDataSerializerImpl* CUIDataSerializerImpl::existing() { return g_serializer; }
void CUIDataSerializerImpl::purgeSharedImpl() {
    CUIDataSerializerImpl* s = g_serializer;
    g_serializer = nullptr;
    if (s) s->release();
}

std::string CUIDataSerializerImpl::valueForKey(const char* key, const resxml::OrderedAttributes& attributes) {
    for (const auto& a : attributes)
        if (a.first == key) return a.second;
    return "";
}

bool CUIDataSerializerImpl::ReadData(CUIInterfaceData* layout, const std::string& path) {
    if (!layout) return false;
    // This state belongs to a single parse, so one serializer cannot read two layouts at once. It
    // is cleared again afterwards because a parse stopped by an error can leave nodes open.
    m_nodeStack.clear();
    m_currentLayout = layout;
    m_nodeCounter = 0;
    m_skipDepth = 0;
    resxml::SaxHandlers h;
    h.startOrdered = [this](const std::string& n, const resxml::OrderedAttributes& a) { startElement(n, a); };
    h.end = [this](const std::string& n) { endElement(n); };
    const bool ok = resxml::parseFile(path, h);
    m_nodeStack.clear();
    m_skipDepth = 0;
    return ok;
}

void CUIDataSerializerImpl::startElement(const std::string& element, const resxml::OrderedAttributes& attributes) {
    CUIInterfaceData* layout = m_currentLayout;
    if (!layout) return;
    resxml::OrderedAttributes known;
    for (const auto& a : attributes) {
        if (isKeyword(a.first))
            known.push_back(a);
        else
            eng::logLine("undefined keyword %s in node %s, ui file: %s", a.first.c_str(), element.c_str(),
                         layout->name.c_str());
    }
    // Counted before the skip test, so skipped nodes use up numbers too and orderInFile stays the
    // node's position in the file, from 1.
    if (element == "UINode") ++m_nodeCounter;
    if (m_skipDepth > 0) {
        // Only nested nodes deepen the skip, matching endElement, which ignores other elements. An
        // unknown node holding a child with its own child goes 1, 2, 3 and back to 0.
        if (element == "UINode") ++m_skipDepth;
        return;
    }
    if (element == "UIWindow") {
        const std::string size = valueForKey("PlatformSize", known);
        if (!size.empty()) {
            UIPropValue v;
            UIDecodeValue({UIA_AbsoluteSize, UIPropEnc::Size, UI_ENUM_NONE, ""}, size, v);
            layout->size = eng::Size(v.x, v.y);
        }
    } else if (element == "UINode") {
        const std::string type = valueForKey("Type", known);
        // The Ref takes over the caller's count from NewUIDataByType and gives it up on leaving
        // this branch.
        eng::Ref<CUIBaseData> record =
            eng::Ref<CUIBaseData>::adopt(CUIDataCache::NewUIDataByType(GetUINodeTypeByName(type.c_str())));
        if (!record) {
            eng::logLine("ui: node %s of unknown type \"%s\" skipped with its children, ui file: %s",
                         valueForKey("Name", known).c_str(), type.c_str(), layout->name.c_str());
            m_skipDepth = 1;
            return;
        }
        record->name = valueForKey("Name", known);
        record->orderInFile = m_nodeCounter;
        const int parent = m_nodeStack.empty() ? -1 : m_nodeStack.back();
        layout->AddUIData(record.get(), parent);
        // Pushed only after the parent was read from the top; the other way round the node would
        // become its own parent.
        m_nodeStack.push_back(record->tag);
        if (parent != -1)
            if (CUIBaseData* p = layout->GetUIDataByTag(parent)) p->childTags.push_back(record->tag);
    } else if (element == "Property") {
        if (m_nodeStack.empty()) return;
        // The top is the innermost open node, so a property that follows a closed child still
        // reaches the parent.
        CUIBaseData* record = layout->GetUIDataByTag(m_nodeStack.back());
        if (!record) return;
        record->InputData(CUIDataInput(valueForKey("Name", known), valueForKey("Value", known)));
    }
}

void CUIDataSerializerImpl::endElement(const std::string& element) {
    if (element != "UINode") return;
    if (m_skipDepth > 0) {
        // A skipped node was never pushed, so its end must not pop the stack; that would close its
        // parent early.
        --m_skipDepth;
        return;
    }
    if (!m_nodeStack.empty()) m_nodeStack.pop_back();
}

bool CUIDataSerializerImpl::WriteData(CUIInterfaceData* layout, const std::string& path) {
    if (!layout) return false;
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc) return false;
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "UIWindow");
    xmlDocSetRootElement(doc, root);
    xmlNewProp(root, BAD_CAST "PlatformSize", X(sizeText(layout->size)));
    for (int tag : layout->rootTags) writeRecord(root, layout->GetUIDataByTag(tag), layout, 0);
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, "UTF-8", 1);
    // Frees the whole node tree with the document. The dumped text is a separate buffer, which is
    // why it is still usable below and needs its own xmlFree.
    xmlFreeDoc(doc);
    if (!mem) return false;
    const bool ok = eng::FileAccess::writeFile(path, mem, static_cast<std::size_t>(size));
    xmlFree(mem);
    if (!ok) eng::logLine("ui: layout file %s could not be written", path.c_str());
    return ok;
}
