/*
 * Turns an XML property list into a tree of PlistValue. parse has libxml2 build a document, picks
 * the element that holds the top value, and lets PlistBuilder::build copy it recursively into the
 * output before the document is freed. Scalars other than booleans stay as text, and conversion
 * happens when asInt, asFloat or asBool is called. The keyed reads go through find and then those
 * conversions.
 */
#include "engine/data/plist.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

const char* nodeName(const xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// Joins the direct text and CDATA children, since one string can be split over several nodes: "a",
// a comment and "b" give "ab". Text inside nested elements is not collected.
std::string nodeText(const xmlNode* n) {
    std::string out;
    for (const xmlNode* c = n->children; c; c = c->next)
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE)
            if (c->content) out += reinterpret_cast<const char*>(c->content);
    return out;
}

bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// Documents nest a dictionary per level; a hostile one cannot exhaust the
// stack.
constexpr int kMaxDepth = 64;

}  // namespace

// Lives outside the unnamed namespace because PlistValue names eng::PlistBuilder as its friend; a
// struct in there would be another type without access to the private fields.
struct PlistBuilder {
    static bool build(const xmlNode* n, PlistValue& out, int depth) {
        // The top value has depth 0, so depth 64 is still read and 65 fails the document.
        if (depth > kMaxDepth) return false;
        const char* name = nodeName(n);
        if (std::strcmp(name, "dict") == 0) {
            out.m_kind = PlistValue::Kind::DICT;
            std::string key;
            bool haveKey = false;
            for (const xmlNode* c = n->children; c; c = c->next) {
                // The line breaks and indentation between tags are text nodes of their own.
                if (!isElement(c)) continue;
                if (std::strcmp(nodeName(c), "key") == 0) {
                    // A second key in a row replaces the first, and a key with no value after it
                    // adds no entry.
                    key = nodeText(c);
                    haveKey = true;
                    continue;
                }
                if (!haveKey) return false;  // a value without its key
                PlistValue v;
                if (!build(c, v, depth + 1)) return false;
                // A repeated key keeps its last value.
                out.m_dict[key] = std::move(v);
                haveKey = false;
            }
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            out.m_kind = PlistValue::Kind::ARRAY;
            for (const xmlNode* c = n->children; c; c = c->next) {
                if (!isElement(c)) continue;
                PlistValue v;
                if (!build(c, v, depth + 1)) return false;
                out.m_array.push_back(std::move(v));
            }
            return true;
        }
        // A date is kept as its text and has kind STRING, so stringAt can return it.
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) {
            out.m_kind = PlistValue::Kind::STRING;
            out.m_text = nodeText(n);
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            out.m_kind = PlistValue::Kind::INTEGER;
            out.m_text = nodeText(n);
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            out.m_kind = PlistValue::Kind::REAL;
            out.m_text = nodeText(n);
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            out.m_kind = PlistValue::Kind::BOOL;
            // Just "true" and "false" get here, so the first letter tells them apart.
            out.m_bool = name[0] == 't';
            return true;
        }
        if (std::strcmp(name, "data") == 0) {
            out.m_kind = PlistValue::Kind::DATA;
            out.m_text = nodeText(n);
            return true;
        }
        // An unknown element fails the whole parse, not just its own entry. This includes a key
        // element outside a dictionary.
        return false;
    }
};

bool PlistValue::parse(const unsigned char* data, std::size_t size, PlistValue& out) {
    out = PlistValue{};
    // The 64 MiB cap also keeps the cast of size to int below from overflowing.
    if (!data || size == 0 || size > 64u * 1024 * 1024) return false;
    // No network, no entity expansion: a description file is plain data.
    xmlDocPtr doc = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "plist", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    bool ok = false;
    const xmlNode* root = xmlDocGetRootElement(doc);
    if (root && std::strcmp(nodeName(root), "plist") == 0) {
        for (const xmlNode* c = root->children; c; c = c->next)
            if (isElement(c)) {
                // Only the first element inside plist is read, and it must be a container: a plist
                // holding a lone string is refused.
                ok = PlistBuilder::build(c, out, 0) && (out.m_kind == Kind::DICT || out.m_kind == Kind::ARRAY);
                break;
            }
    } else if (root) {
        // Without the plist wrapper, only a dictionary is accepted as the root.
        ok = PlistBuilder::build(root, out, 0) && out.m_kind == Kind::DICT;
    }
    xmlFreeDoc(doc);
    // A failed build can leave a half-filled tree, so the caller gets an empty value instead.
    if (!ok) out = PlistValue{};
    return ok;
}

int PlistValue::asInt() const {
    switch (m_kind) {
        case Kind::BOOL: return m_bool ? 1 : 0;
        case Kind::INTEGER:
        case Kind::REAL:
        case Kind::STRING: {
            // Going through double lets "3.9" give 3 and "1e3" give 1000; text with no leading
            // number gives 0. NaN and out-of-range values are handled before the cast, which would
            // be undefined for them.
            const double d = std::strtod(m_text.c_str(), nullptr);
            if (!(d == d)) return 0;
            if (d >= 2147483647.0) return 2147483647;
            if (d <= -2147483648.0) return -2147483647 - 1;
            return static_cast<int>(d);
        }
        default: return 0;
    }
}

float PlistValue::asFloat() const {
    switch (m_kind) {
        case Kind::BOOL: return m_bool ? 1.0f : 0.0f;
        case Kind::INTEGER:
        case Kind::REAL:
        case Kind::STRING: return static_cast<float>(std::strtod(m_text.c_str(), nullptr));
        default: return 0.0f;
    }
}

bool PlistValue::asBool() const {
    if (m_kind == Kind::BOOL) return m_bool;
    // Text other than "true" counts by its integer part: "1" is true, while "yes" and "0.5" both
    // become 0 and give false.
    if (m_kind == Kind::STRING) return m_text == "true" || asInt() != 0;
    return asInt() != 0;
}

const PlistValue* PlistValue::find(const std::string& key) const {
    if (m_kind != Kind::DICT) return nullptr;
    auto it = m_dict.find(key);
    // The pointer refers into this value's own map, so it is valid only while that entry exists.
    return it == m_dict.end() ? nullptr : &it->second;
}

int PlistValue::intAt(const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? v->asInt() : 0;
}
float PlistValue::floatAt(const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? v->asFloat() : 0.0f;
}
bool PlistValue::boolAt(const std::string& key) const {
    const PlistValue* v = find(key);
    return v ? v->asBool() : false;
}
std::string PlistValue::stringAt(const std::string& key) const {
    const PlistValue* v = find(key);
    // Numbers give the empty text here, although asString would return them as written. For DATA
    // the result is the undecoded base64.
    return v && (v->m_kind == Kind::STRING || v->m_kind == Kind::DATA) ? v->m_text : std::string();
}

}  // namespace eng
