/*
 * Reads and writes skeleton animations as XML and keeps loaded ones by name. LoadSkeletonParts
 * takes the name from the path, looks in the map, and on a miss has the shared serializer read the
 * file in two passes: the first counts nodes and frames and ends the read if the text does not
 * parse, the second fills the skeleton. Member fields carry the current section, node and skin
 * between parser events, so one serializer handles one read at a time. Writers build a libxml2
 * tree per section, and files are saved only below the writable folder.
 */
#include "ui/skeleton/skeleton_data_cache.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <locale.h>

#include "core/resources/codec/method.h"
#include "core/resources/paths/sax_reader.h"
#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace {

CSkeletonDataSerializerImpl* g_serializer = nullptr;
CSkeletonDataCache* g_cache = nullptr;

// The C locale for number text, made once.
locale_t cLocale() {
    // The function static runs newlocale on the first call only; the locale is then shared by the
    // number readers and writers and stays for the life of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

std::string fmtFloat(float v) {
    char buf[64];
    // uselocale switches this thread only, and the former locale is put back below. Under a locale
    // with a decimal comma, 1.5 would be written as "1,500000", which StrToFloat would read back
    // as 1.
    locale_t old = uselocale(cLocale());
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    uselocale(old);
    return buf;
}

std::string fmtInt(long v) { return std::to_string(v); }

// Null tells a missing attribute from an empty one. The pointer belongs to the attribute map and
// is good only during the parser event.
const char* attr(const resxml::Attributes& a, const char* key) {
    auto it = a.find(key);
    return it == a.end() ? nullptr : it->second.c_str();
}

std::string toGbk(const char* utf8) {
    std::string out;
    // Missing and empty attributes both come out as an empty string, so callers can pass the
    // result of `attr` without a null test.
    if (utf8 && *utf8) eng::CMethod::utf8_to_mbcs(utf8, out);
    return out;
}

std::string toUtf8(const std::string& gbk) {
    std::string out;
    if (!gbk.empty()) eng::CMethod::mbcs_to_utf8(gbk, out);
    return out;
}

// A file name taken from data: only a contained relative path may become a
// file read.
std::string containedName(const char* utf8, const char* what) {
    // The test runs on the converted text because that is the form stored in the node or key.
    std::string name = toGbk(utf8);
    if (!name.empty() && !eng::FileAccess::isContainedPath(name)) {
        eng::logLine("skeleton file: %s \"%s\" leaves the resource folders, dropped", what, name.c_str());
        return std::string();
    }
    return name;
}

std::string bareName(const std::string& path) {
    // Both separators count, so "a/b\c.png" gives "c.png"; a name without a folder is returned
    // whole.
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Clamps instead of wrapping: 300 becomes 255, where a plain cast would give 44, and -5 becomes 0.
std::uint8_t toByte(int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// libxml2 tree helpers.
struct Doc {
    // Freeing the document also frees the tree set as its root, so a writer has nothing to clean
    // up once the root is attached.
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    ~Doc() {
        if (doc) xmlFreeDoc(doc);
    }
};

void prop(xmlNodePtr n, const char* key, const std::string& value) {
    // libxml2 copies both strings, so temporaries are fine here, and it escapes special characters
    // when the tree is written out.
    xmlNewProp(n, BAD_CAST key, BAD_CAST value.c_str());
}

xmlNodePtr child(xmlNodePtr parent, const char* name) {
    xmlNodePtr n = xmlNewNode(nullptr, BAD_CAST name);
    // Without a parent the node stays detached and belongs to the caller until it is attached;
    // section() uses this for its roots.
    if (parent) xmlAddChild(parent, n);
    return n;
}

xmlNodePtr section(const char* name) {
    xmlNodePtr n = child(nullptr, name);
    prop(n, "version", "1.0");
    return n;
}

xmlNodePtr writeTree(CSkeletonKeyFrameData* s) {
    xmlNodePtr root = section("SkeletonTree");
    // Element order is list order. The reader appends nodes as it meets them, so the drawing order
    // survives writing and reading.
    for (const auto& node : s->nodes) {
        xmlNodePtr n = child(root, "NodeName");
        prop(n, "Tag", fmtInt(node->tag));
        prop(n, "Name", toUtf8(node->name));
        prop(n, "Type", fmtInt(node->type));
    }
    for (const auto& node : s->nodes) {
        xmlNodePtr n = child(root, "NodeTier");
        prop(n, "Tag", fmtInt(node->tag));
        prop(n, "ParentTag", fmtInt(node->parentTag));
    }
    return root;
}

xmlNodePtr writeAction(CSkeletonKeyFrameData* s) {
    xmlNodePtr root = section("SkeletonAction");
    // These two values sit on the section element because the reader must have them before the
    // first "NodeData", where it copies them into each node.
    prop(root, "TotalFrame", fmtInt(s->totalFrames));
    prop(root, "Rate", fmtInt(s->frameRate));
    for (const auto& node : s->nodes) {
        xmlNodePtr n = child(root, "NodeData");
        prop(n, "Tag", fmtInt(node->tag));
        prop(n, "AnchorX", fmtFloat(node->anchorPoint.x));
        prop(n, "AnchorY", fmtFloat(node->anchorPoint.y));
        for (const auto& k : node->keyFrames) {
            xmlNodePtr f = child(n, "FrameData");
            prop(f, "Frame", fmtInt(k->frame));
            prop(f, "PosX", fmtFloat(k->position.x));
            prop(f, "PosY", fmtFloat(k->position.y));
            prop(f, "ScaleX", fmtFloat(k->scaleX));
            prop(f, "ScaleY", fmtFloat(k->scaleY));
            prop(f, "SkewX", fmtFloat(k->skewX));
            prop(f, "SkewY", fmtFloat(k->skewY));
            prop(f, "Rot", fmtFloat(k->rotation));
            char color[64];
            // startElement scans this text with the same pattern, spaces and semicolons included,
            // so the two must change together.
            std::snprintf(color, sizeof color, "r=%d; g=%d; b=%d", k->red, k->green, k->blue);
            prop(f, "Color", color);
            prop(f, "Opacity", fmtInt(k->opacity));
            prop(f, "Visible", fmtInt(k->visible ? 1 : 0));
        }
    }
    return root;
}

xmlNodePtr writeSkin(CSkeletonKeyFrameData* s, const std::string& skin) {
    xmlNodePtr root = section("SkeletonSkin");
    for (const auto& node : s->nodes) {
        xmlNodePtr n = child(root, "KeyFrameAnim");
        prop(n, "Tag", fmtInt(node->tag));
        // A node without a track for this skin still gets its "KeyFrameAnim" element, which reads
        // back as an empty track.
        if (CKeyFrameAnimationArray* track = node->GetKeyFrameAnimationArray(skin))
            for (const auto& k : track->keys) {
                xmlNodePtr f = child(n, "FrameData");
                prop(f, "Frame", fmtInt(k->frame));
                // The folder part of the image name is cut off, so only the bare file name is
                // stored.
                prop(f, "Name", toUtf8(bareName(k->imageName)));
            }
    }
    return root;
}

xmlNodePtr writeExtra(CSkeletonKeyFrameData* s) {
    xmlNodePtr root = section("SkeletonSprite");
    for (const auto& node : s->nodes) {
        xmlNodePtr n = child(root, "ExtraData");
        prop(n, "Tag", fmtInt(node->tag));
        // The reader tests the same type numbers, so both sides must agree on which attributes go
        // with which type. Type 2 carries only the texture unit and type 0 nothing beyond its tag.
        if (node->type == 1 || node->type == 2 || node->type == 3)
            prop(n, "ExtraTextureUnit", toUtf8(node->textureUnit));
        if (node->type == 1) {
            prop(n, "USpeed", fmtFloat(node->uSpeed));
            prop(n, "VSpeed", fmtFloat(node->vSpeed));
        } else if (node->type == 3) {
            prop(n, "Speed", fmtFloat(node->speed));
            prop(n, "SpeedX", fmtFloat(node->speedX));
            prop(n, "SpeedY", fmtFloat(node->speedY));
            prop(n, "Intensity", fmtFloat(node->intensity));
            prop(n, "Steps", fmtInt(node->steps));
            prop(n, "Frequency", fmtFloat(node->frequency));
            prop(n, "Angle", fmtInt(node->angle));
            prop(n, "Delta", fmtFloat(node->delta));
            prop(n, "Intence", fmtFloat(node->intence));
            prop(n, "Emboss", fmtFloat(node->emboss));
        }
    }
    return root;
}

// Takes over `root` on each path: it is freed directly when there is no document, and otherwise
// together with the document.
int save(xmlNodePtr root, const std::string& path) {
    Doc d;
    if (!d.doc || !root) {
        if (root) xmlFreeNode(root);
        return 0;
    }
    // Attached before the path is checked, so that a refused path still frees the tree when `d`
    // goes out of scope.
    xmlDocSetRootElement(d.doc, root);
    const std::string target = CSkeletonDataSerializerImpl::WritablePath(path);
    if (target.empty()) {
        eng::logLine("skeleton file: refusing to write \"%s\" outside the writable folder", path.c_str());
        return 0;
    }
    // libxml2 returns the number of bytes written or -1; callers get 1 or 0.
    return xmlSaveFormatFileEnc(target.c_str(), d.doc, "UTF-8", 1) >= 0 ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------- pre-pass

void SkeletonDataPreParser::startElement(const std::string& name) {
    // Nodes are counted first because the two sections below size their tables from this count; a
    // "NodeName" after them would not be covered.
    if (name == "NodeName") {
        ++m_nodeCount;
    } else if (name == "SkeletonAction") {
        m_section = Section::ACTION;
        m_keyFrames.assign(m_nodeCount, 0);
        m_index = 0;
    } else if (name == "SkeletonSkin") {
        m_section = Section::SKIN;
        m_skinFrames.assign(m_nodeCount, 0);
        m_index = 0;
    } else if (name == "FrameData") {
        // "FrameData" appears in both sections, so the section last opened decides which table
        // counts it. Before either has opened, it is ignored.
        std::vector<std::size_t>* counts = m_section == Section::ACTION ? &m_keyFrames
                                           : m_section == Section::SKIN ? &m_skinFrames
                                                                        : nullptr;
        // More "NodeData" than "NodeName" elements: the surplus is not counted.
        if (counts && m_index < counts->size()) ++(*counts)[m_index];
    }
}

void SkeletonDataPreParser::endElement(const std::string& name) {
    // The index moves on when a node's element closes, so the frames inside count for the node
    // still open. Two nodes with 3 and 1 frames give counts of 3 and 1, and a node without frames
    // keeps its 0.
    if (name == "NodeData" || name == "KeyFrameAnim") ++m_index;
}

bool SkeletonDataPreParser::parse(const unsigned char* data, std::size_t size) {
    // The pre-parser is kept and reused between reads, so the counts of the last file must go
    // first.
    m_nodeCount = 0;
    m_keyFrames.clear();
    m_skinFrames.clear();
    m_section = Section::NONE;
    m_index = 0;
    resxml::SaxHandlers h;
    h.start = [this](const std::string& n, const resxml::Attributes&) { startElement(n); };
    h.end = [this](const std::string& n) { endElement(n); };
    return resxml::parse(data, size, h);
}

// ---------------------------------------------------------------- serializer

CSkeletonDataSerializerImpl* CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl() {
    if (!g_serializer) g_serializer = new CSkeletonDataSerializerImpl();
    return g_serializer;
}

void CSkeletonDataSerializerImpl::purgeSharedImpl() {
    if (g_serializer) g_serializer->release();
    g_serializer = nullptr;
}

std::string CSkeletonDataSerializerImpl::GetNameFromPath(const std::string& path, const std::string& extension) {
    const std::string bare = bareName(path);
    // Cuts at the first occurrence of the extension: "anim/hero.sdp" gives "hero". Without the
    // extension the result is empty, which makes LoadSkeletonParts return null.
    std::size_t at = bare.find(extension);
    return at == std::string::npos ? std::string() : bare.substr(0, at);
}

int CSkeletonDataSerializerImpl::StrToInt(const char* text) {
    if (!text) return 0;
    // Reads the leading digits and ignores what follows, so "12px" gives 12 and text without a
    // number gives 0, the same as a missing attribute.
    return static_cast<int>(strtol_l(text, nullptr, 10, cLocale()));
}

float CSkeletonDataSerializerImpl::StrToFloat(const char* text) {
    if (!text) return 0;
    // The fixed locale makes the dot the decimal sign whatever the user's settings, matching what
    // fmtFloat writes.
    return static_cast<float>(strtod_l(text, nullptr, cLocale()));
}

// Turns a requested path into one below the writable folder, or an empty string to refuse it. With
// the folder "/data/app", both "anim/x.sdp" and "/data/app/anim/x.sdp" give
// "/data/app/anim/x.sdp".
std::string CSkeletonDataSerializerImpl::WritablePath(const std::string& path) {
    std::string folder = eng::FileAccess::shared().writableFolder();
    if (path.empty() || folder.empty()) return std::string();
    // The closing slash makes the prefix test stop at a folder boundary; without it "/data/app2/x"
    // would pass as lying inside "/data/app".
    if (folder.back() != '/') folder += '/';
    std::string rest = path;
    if (eng::FileAccess::isAbsolute(path)) {
        if (path.compare(0, folder.size(), folder) != 0) return std::string();
        rest = path.substr(folder.size());
    }
    // An absolute path that names just the folder leaves nothing after the prefix and is refused
    // too.
    if (rest.empty() || !eng::FileAccess::isContainedPath(rest)) return std::string();
    return folder + rest;
}

CSpriteKeyFrameData* CSkeletonDataSerializerImpl::nodeWithTag(const resxml::Attributes& a) {
    // A missing tag must give no node; passed straight to StrToInt it would become 0 and could
    // match a real one. Unlike "NodeName", this lookup does not create nodes.
    const char* tag = attr(a, "Tag");
    return tag ? m_skeleton->GetSpriteKeyFrameDataByTag(StrToInt(tag)) : nullptr;
}

void CSkeletonDataSerializerImpl::startElement(const std::string& name, const resxml::Attributes& a) {
    if (!m_skeleton) return;
    if (name == "SkeletonAction") {
        m_inAction = true;
        m_skeleton->totalFrames = static_cast<std::uint32_t>(StrToInt(attr(a, "TotalFrame")));
        // SetFrameRate turns a missing or zero rate into 1.
        m_skeleton->SetFrameRate(StrToInt(attr(a, "Rate")));
    } else if (name == "SkeletonSkin") {
        m_inAction = false;
    } else if (name == "NodeName") {
        CSpriteKeyFrameData* node = m_skeleton->CreateSpriteKeyFrameData(StrToInt(attr(a, "Tag")));
        node->name = toGbk(attr(a, "Name"));
        // A repeated tag returns the node already made, so its transform keys are emptied before
        // new ones arrive.
        node->initSkeletonAnimationFrameCapacity(0);
        node->type = StrToInt(attr(a, "Type"));
    } else if (name == "NodeTier") {
        // Creates the node if its "NodeName" has not been seen, so the two kinds of element may
        // come in either order.
        CSpriteKeyFrameData* node = m_skeleton->CreateSpriteKeyFrameData(StrToInt(attr(a, "Tag")));
        node->parentTag = StrToInt(attr(a, "ParentTag"));
    } else if (name == "NodeData") {
        // An unknown tag sets this to null, and the "FrameData" inside is then skipped instead of
        // landing in the node before it.
        m_current = nodeWithTag(a);
        if (m_current) {
            m_current->anchorPoint = eng::Point(StrToFloat(attr(a, "AnchorX")), StrToFloat(attr(a, "AnchorY")));
            m_current->totalFrames = m_skeleton->totalFrames;
            m_current->SetFrameRate(m_skeleton->frameRate);
        }
    } else if (name == "KeyFrameAnim") {
        m_current = nodeWithTag(a);
        // A track that already exists is emptied in place, not replaced, so whoever retains it
        // sees the new keys.
        if (m_current) m_current->CreateKeyFrameAnimationArray(m_skin)->keys.clear();
    } else if (name == "FrameData") {
        if (!m_current) return;
        const int frameNo = StrToInt(attr(a, "Frame"));
        // Negative frames become 0; cast directly, -1 would turn into 4294967295 and sort behind
        // all real frames.
        const std::uint32_t frame = static_cast<std::uint32_t>(frameNo < 0 ? 0 : frameNo);
        if (m_inAction) {
            // When a frame number repeats, the same key comes back and the later element
            // overwrites the earlier one's values.
            CKeyFrameData* k = m_current->CreateKeyFrameData(frame);
            k->position = eng::Point(StrToFloat(attr(a, "PosX")), StrToFloat(attr(a, "PosY")));
            k->scaleX = StrToFloat(attr(a, "ScaleX"));
            k->scaleY = StrToFloat(attr(a, "ScaleY"));
            k->skewX = StrToFloat(attr(a, "SkewX"));
            k->skewY = StrToFloat(attr(a, "SkewY"));
            k->rotation = StrToFloat(attr(a, "Rot"));
            // Opacity, visibility and colour keep the key's present values when their attributes
            // are absent, while the numbers above turn into 0.
            if (const char* o = attr(a, "Opacity")) k->opacity = toByte(StrToInt(o));
            if (const char* v = attr(a, "Visible")) k->visible = StrToInt(v) != 0;
            if (const char* c = attr(a, "Color")) {
                int r = 0, g = 0, b = 0;
                // The scan may stop early, leaving the remaining channels at 0. "r=300; g=20;
                // b=-1" scans fully and is clamped to 255, 20, 0.
                std::sscanf(c, "r=%d; g=%d; b=%d", &r, &g, &b);
                k->red = toByte(r);
                k->green = toByte(g);
                k->blue = toByte(b);
            }
        } else {
            if (!m_current->GetKeyFrameAnimationArray(m_skin)) return;
            CKeyFrameAnimation* k = m_current->CreateKeyFrameAnimation(m_skin.c_str(), frame);
            // A dropped name leaves the key in place with an empty image name, so the previous
            // image does not run on past this frame.
            if (k) k->imageName = containedName(attr(a, "Name"), "image");
        }
    } else if (name == "ExtraData") {
        CSpriteKeyFrameData* node = nodeWithTag(a);
        if (!node) return;
        // The type comes from "NodeName", so that element has to precede this one; until then the
        // node has type 0 and its extra values would be skipped.
        if (node->type == 1 || node->type == 2 || node->type == 3)
            node->textureUnit = containedName(attr(a, "ExtraTextureUnit"), "texture unit");
        if (node->type == 1) {
            node->uSpeed = StrToFloat(attr(a, "USpeed"));
            node->vSpeed = StrToFloat(attr(a, "VSpeed"));
        } else if (node->type == 3) {
            node->speed = StrToFloat(attr(a, "Speed"));
            node->speedX = StrToFloat(attr(a, "SpeedX"));
            node->speedY = StrToFloat(attr(a, "SpeedY"));
            node->intensity = StrToFloat(attr(a, "Intensity"));
            node->steps = StrToInt(attr(a, "Steps"));
            node->frequency = StrToFloat(attr(a, "Frequency"));
            node->angle = StrToInt(attr(a, "Angle"));
            node->delta = StrToFloat(attr(a, "Delta"));
            node->intence = StrToFloat(attr(a, "Intence"));
            node->emboss = StrToFloat(attr(a, "Emboss"));
        }
    }
}

bool CSkeletonDataSerializerImpl::ReadSkeletonText(CSkeletonKeyFrameData* skeleton, const unsigned char* data,
                                                   std::size_t size, const std::string& skin) {
    // State is cleared before the null test, so a refused call leaves no pointers from an earlier
    // read behind.
    m_skeleton = nullptr;
    m_current = nullptr;
    m_inAction = false;
    m_readFailed = false;
    if (!skeleton) return false;
    m_skeleton = skeleton;
    m_skin = skin;
    bool ok = false;
    try {
        if (!m_pre) m_pre = eng::Ref<SkeletonDataPreParser>::adopt(new SkeletonDataPreParser());
        // The first pass runs over the whole text before the skeleton is touched, so text that
        // does not parse leaves its contents as they were.
        if (!m_pre->parse(data, size)) {
            m_readFailed = true;
            m_skeleton = nullptr;
            return false;
        }
        // This empties the node list, so reading into a used skeleton replaces its nodes.
        skeleton->initCapacity(m_pre->NodeCount());
        resxml::SaxHandlers h;
        h.start = [this](const std::string& n, const resxml::Attributes& attrs) { startElement(n, attrs); };
        ok = resxml::parse(data, size, h);
    } catch (const std::exception& e) {
        // The exception stops here and becomes a failed read. The skeleton may be half filled by
        // then, so the caller should discard it.
        eng::logLine("ReadSkeletonParts failed: %s", e.what());
        ok = false;
    }
    m_readFailed = !ok;
    // The skeleton is borrowed only for the length of the call; startElement does nothing while
    // this is null.
    m_skeleton = nullptr;
    m_current = nullptr;
    return ok;
}

// The result alone does not tell success: an unreadable file returns true with the failure flag
// set, so callers check LastReadFailed as well.
bool CSkeletonDataSerializerImpl::ReadSkeletonParts(CSkeletonKeyFrameData* skeleton, const std::string& path,
                                                    const std::string& skin) {
    m_readFailed = false;
    if (!skeleton) return false;
    eng::Bytes bytes;
    if (!eng::FileAccess::shared().readFile(path, "rb", false, bytes)) {
        m_readFailed = true;  // nothing to read: the skeleton stays empty
        return true;
    }
    // An empty file counts as a good read of an empty skeleton, with no failure flag, so
    // LoadSkeletonParts keeps it in the cache.
    if (bytes.empty()) return true;
    return ReadSkeletonText(skeleton, bytes.data(), bytes.size(), skin);
}

std::string CSkeletonDataSerializerImpl::WriteSkeletonPartsText(CSkeletonKeyFrameData* s, const std::string& skin) {
    if (!s) return std::string();
    Doc d;
    xmlNodePtr root = section("SkeletonParts");
    // The tree section goes first: the pre-parser needs the node count, and the reader needs the
    // nodes and their types, before the other sections refer to them by tag.
    xmlAddChild(root, writeTree(s));
    xmlAddChild(root, writeAction(s));
    xmlAddChild(root, writeSkin(s, skin));
    xmlAddChild(root, writeExtra(s));
    xmlDocSetRootElement(d.doc, root);
    xmlChar* mem = nullptr;
    int len = 0;
    xmlDocDumpFormatMemoryEnc(d.doc, &mem, &len, "UTF-8", 1);
    // Copies the text by its length before the buffer libxml2 allocated is freed; if the dump gave
    // no buffer, the result is empty.
    std::string out(mem ? reinterpret_cast<const char*>(mem) : "", mem ? static_cast<std::size_t>(len) : 0);
    xmlFree(mem);
    return out;
}

int CSkeletonDataSerializerImpl::WriteSkeletonParts(CSkeletonKeyFrameData* s, const std::string& skin,
                                                    const std::string& path) {
    if (!s || path.empty()) return 0;
    xmlNodePtr root = section("SkeletonParts");
    xmlAddChild(root, writeTree(s));
    xmlAddChild(root, writeAction(s));
    xmlAddChild(root, writeSkin(s, skin));
    xmlAddChild(root, writeExtra(s));
    return save(root, path);
}

int CSkeletonDataSerializerImpl::WriteSkeletonTree(CSkeletonKeyFrameData* s, const std::string& path) {
    // The arguments are tested before the tree is built, because only save() would free it. The
    // result is 1 for a written file and 0 otherwise, as with the other section writers.
    return s && !path.empty() ? save(writeTree(s), path) : 0;
}
int CSkeletonDataSerializerImpl::WriteSkeletonAction(CSkeletonKeyFrameData* s, const std::string& path) {
    return s && !path.empty() ? save(writeAction(s), path) : 0;
}
int CSkeletonDataSerializerImpl::WriteSkeletonSkin(CSkeletonKeyFrameData* s, const std::string& skin,
                                                   const std::string& path) {
    return s && !path.empty() ? save(writeSkin(s, skin), path) : 0;
}
int CSkeletonDataSerializerImpl::WriteSkeletonExtra(CSkeletonKeyFrameData* s, const std::string& path) {
    return s && !path.empty() ? save(writeExtra(s), path) : 0;
}

// ---------------------------------------------------------------- cache

CSkeletonDataCache* CSkeletonDataCache::sharedSkeletonDataCache() {
    if (!g_cache) g_cache = new CSkeletonDataCache();
    return g_cache;
}

// Does not create the cache, so null is a normal answer before first use and after a purge.
CSkeletonDataCache* CSkeletonDataCache::existingCache() { return g_cache; }

void CSkeletonDataCache::purgeSharedCache() {
    if (g_cache) g_cache->release();
    g_cache = nullptr;
}

// The file name without folder or extension is the key, so "a/hero.sdp" and "b/hero.sdp" share one
// entry and the second call returns what the first loaded.
CSkeletonKeyFrameData* CSkeletonDataCache::LoadSkeletonParts(const std::string& path, std::string* nameOut) {
    const std::string name = CSkeletonDataSerializerImpl::GetNameFromPath(path, ".sdp");
    if (name.empty()) return nullptr;
    // Set before loading, so the caller learns the name even if the read fails; it stays untouched
    // when the path yields no name.
    if (nameOut) *nameOut = name;
    if (CSkeletonKeyFrameData* s = GetSkeletonData(name)) return s;
    auto s = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
    s->name = name;
    CSkeletonDataSerializerImpl* io = CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl();
    // The skeleton's name also serves as the skin name, so the images read from the file are found
    // under that skin.
    const bool ok = io->ReadSkeletonParts(s.get(), eng::FileAccess::shared().fullPath(path), name);
    // Both tests are needed: a missing file returns true and shows only in the flag.
    if (!ok || io->LastReadFailed()) {
        // Not kept: a patch may bring the file later. The caller gets an
        // empty skeleton for this frame.
        auto empty = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
        empty->name = name;
        // The local reference ends at the return, so this extra one, given up later by
        // autorelease, carries the object to the caller. A caller that wants it for longer must
        // retain it.
        empty->retain();
        return static_cast<CSkeletonKeyFrameData*>(empty->autorelease());
    }
    // Child lists can be built only once all nodes are read, because a parent may come after its
    // children.
    s->RefreshNodeTierInfo();
    // Centres are built here, so a flip mirrors about the same centre
    // whichever user loaded the file first.
    s->BuildSkeletonCenter();
    // The map now shares ownership, so the returned pointer stays good while the entry remains or
    // someone else retains the skeleton.
    m_skeletons[name] = s;
    return s.get();
}

CSkeletonKeyFrameData* CSkeletonDataCache::GetSkeletonData(const std::string& name) const {
    auto it = m_skeletons.find(name);
    return it == m_skeletons.end() ? nullptr : it->second.get();
}

CSkeletonKeyFrameData* CSkeletonDataCache::CreateSkeletonData(const std::string& name) {
    if (CSkeletonKeyFrameData* s = GetSkeletonData(name)) return s;
    auto s = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
    s->name = name;
    // No file is read for this entry. A later LoadSkeletonParts with the same name finds it and
    // does not go to the file.
    m_skeletons[name] = s;
    return s.get();
}

void CSkeletonDataCache::RemoveSketetonData(const std::string& name) { m_skeletons.erase(name); }

void CSkeletonDataCache::RemoveAllSketetonData() {
    std::map<std::string, eng::Ref<CSkeletonKeyFrameData>> keep;
    // The entries move to a local map and are released when it goes out of scope, so code run by
    // their destruction finds the cache already empty.
    keep.swap(m_skeletons);
}

void CSkeletonDataCache::ClearUnusedRes() {
    // A count of 1 means the map holds the only reference. Such skeletons lose their sprite frames
    // but keep their keys and image names and stay in the cache.
    for (auto& [name, s] : m_skeletons)
        if (s->refCount() == 1) s->ReleaseKeyFrameRes();
}

int CSkeletonDataCache::SaveSkeletonTree(const std::string& name, const std::string& path) {
    CSkeletonKeyFrameData* s = GetSkeletonData(name);
    // An unknown name gives 0, the same result as a failed write, and nothing is loaded in order
    // to save it.
    return s ? CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->WriteSkeletonTree(s, path) : 0;
}
int CSkeletonDataCache::SaveSkeletonAction(const std::string& name, const std::string& path) {
    CSkeletonKeyFrameData* s = GetSkeletonData(name);
    return s ? CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->WriteSkeletonAction(s, path) : 0;
}
int CSkeletonDataCache::SaveSkeletonExtra(const std::string& name, const std::string& path) {
    CSkeletonKeyFrameData* s = GetSkeletonData(name);
    return s ? CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->WriteSkeletonExtra(s, path) : 0;
}
int CSkeletonDataCache::SaveSkeletonSkin(const std::string& name, const std::string& path) {
    CSkeletonKeyFrameData* s = GetSkeletonData(name);
    // The skin written is the one named like the skeleton, the same skin LoadSkeletonParts fills;
    // tracks under other skin names are not saved.
    return s ? CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->WriteSkeletonSkin(s, s->name, path) : 0;
}
int CSkeletonDataCache::SaveSkeletonParts(const std::string& name, const std::string& path) {
    CSkeletonKeyFrameData* s = GetSkeletonData(name);
    // Writes all four sections into one file, again with only the skin named like the skeleton, in
    // the form LoadSkeletonParts reads back.
    return s ? CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl()->WriteSkeletonParts(s, s->name, path)
             : 0;
}
