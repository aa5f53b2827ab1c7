#include "core/resources/paths/sax_reader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <cstring>

#include <string>
#include <vector>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"

namespace resxml {

namespace {

struct Context {
    const SaxHandlers* handlers;
    xmlParserCtxtPtr parser;
    std::string refused;  // why the document was refused, when it was
};

void refuse(Context* c, const std::string& why) {
    if (c->refused.empty()) c->refused = why;
    xmlStopParser(c->parser);
}

void onEntityDecl(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*) {
    refuse(static_cast<Context*>(ctx),
           std::string("it declares the entity \"") + reinterpret_cast<const char*>(name) + "\"");
}

// Only the predefined entities are known; the parser asks for any other.
xmlEntityPtr unknownEntity(void* ctx, const xmlChar* name) {
    refuse(static_cast<Context*>(ctx),
           std::string("it refers to the undeclared entity \"") + reinterpret_cast<const char*>(name) + "\"");
    return nullptr;
}

xmlParserInputPtr refuseEntity(void* ctx, const xmlChar*, const xmlChar* systemId) {
    refuse(static_cast<Context*>(ctx), std::string("it names the outside entity \"") +
                                           (systemId ? reinterpret_cast<const char*>(systemId) : "") + "\"");
    return nullptr;
}

void onStart(void* ctx, const xmlChar* name, const xmlChar** attrs) {
    auto* c = static_cast<Context*>(ctx);
    if (c->handlers->startOrdered) {
        OrderedAttributes a;
        for (int i = 0; attrs && attrs[i]; i += 2)
            a.emplace_back(reinterpret_cast<const char*>(attrs[i]),
                           attrs[i + 1] ? reinterpret_cast<const char*>(attrs[i + 1]) : "");
        c->handlers->startOrdered(reinterpret_cast<const char*>(name), a);
        return;
    }
    if (!c->handlers->start) return;
    Attributes a;
    for (int i = 0; attrs && attrs[i]; i += 2)
        a[reinterpret_cast<const char*>(attrs[i])] = attrs[i + 1] ? reinterpret_cast<const char*>(attrs[i + 1]) : "";
    c->handlers->start(reinterpret_cast<const char*>(name), a);
}

void onEnd(void* ctx, const xmlChar* name) {
    auto* c = static_cast<Context*>(ctx);
    if (c->handlers->end) c->handlers->end(reinterpret_cast<const char*>(name));
}

void onText(void* ctx, const xmlChar* text, int length) {
    auto* c = static_cast<Context*>(ctx);
    if (!c->handlers->text || length <= 0) return;
    const char* p = reinterpret_cast<const char*>(text);
    std::size_t left = static_cast<std::size_t>(length);
    const std::size_t chunk = c->handlers->textChunk ? c->handlers->textChunk : left;
    while (left > 0) {
        const std::size_t n = left < chunk ? left : chunk;
        c->handlers->text(p, n);
        p += n;
        left -= n;
    }
}

void silent(void*, const char*, ...) {}

std::string text(xmlNode* n) {
    xmlChar* s = xmlNodeGetContent(n);
    std::string r = s ? reinterpret_cast<const char*>(s) : "";
    xmlFree(s);
    return r;
}

xmlNode* nextElement(xmlNode* n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

bool named(xmlNode* n, const char* name) { return n && xmlStrcmp(n->name, BAD_CAST name) == 0; }

// The value element after the <key> named `key` in dictionary `dict`.
xmlNode* lookup(xmlNode* dict, const char* key) {
    for (xmlNode* k = nextElement(dict->children); k; k = nextElement(k->next)) {
        xmlNode* v = nextElement(k->next);
        if (!v) return nullptr;
        if (named(k, "key") && text(k) == key) return v;
        k = v;
    }
    return nullptr;
}

}  // namespace

bool parse(const unsigned char* data, std::size_t size, const SaxHandlers& handlers) {
    if (!data || size > 0x7fffffff) return false;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (!ctxt) return false;
    // Only our callbacks: libxml2's defaults take the user data for a parser
    // context. No DTD handling at all: an entity declaration refuses the
    // document, so neither an outside file nor an expansion bomb is read, and
    // no external subset or entity is ever resolved.
    xmlSAXHandler* sax = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    if (!sax) {
        xmlFreeParserCtxt(ctxt);
        return false;
    }
    std::memset(sax, 0, sizeof *sax);
    sax->startElement = onStart;
    sax->endElement = onEnd;
    sax->characters = onText;
    sax->cdataBlock = onText;
    sax->entityDecl = onEntityDecl;
    sax->getEntity = unknownEntity;
    sax->resolveEntity = refuseEntity;
    sax->warning = silent;
    sax->error = silent;
    sax->fatalError = silent;
    xmlFree(ctxt->sax);
    ctxt->sax = sax;
    Context c{&handlers, ctxt, {}};
    ctxt->userData = &c;
    // Entities substituted: the predefined ones and character references in
    // attribute values arrive decoded ("a &amp; b" as "a & b"); the parser's
    // own expansion limits stay on (no huge-document option).
    xmlCtxtUseOptions(ctxt, XML_PARSE_NOENT | XML_PARSE_NONET);
    xmlParseDocument(ctxt);
    const bool ok = ctxt->wellFormed && c.refused.empty();
    if (!c.refused.empty()) eng::logLine("XML document refused: %s", c.refused.c_str());
    ctxt->userData = ctxt;
    // A document type makes the parser keep a document of its own for the
    // declarations, even with our callbacks; the context does not free it.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return ok;
}

bool parseFile(const std::string& name, const SaxHandlers& handlers) {
    eng::Bytes data;
    if (!eng::FileAccess::shared().readFile(name, "rb", false, data) || data.empty()) return false;
    return parse(data.data(), data.size(), handlers);
}

bool readSheet(const unsigned char* data, std::size_t size, SheetInfo& out) {
    if (!data || size > 0x7fffffff) return false;
    xmlDoc* doc = xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "sheet.plist", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    // Entities stay unexpanded in the tree; reading a text would expand them
    // there, unbounded, so a sheet that declares any is refused unread.
    if (doc->intSubset && (doc->intSubset->entities || doc->intSubset->pentities)) {
        eng::logLine("XML document refused: it declares entities");
        xmlFreeDoc(doc);
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* dict = root && named(root, "plist") ? nextElement(root->children) : root;
    bool ok = named(dict, "dict");
    if (ok) {
        xmlNode* frames = lookup(dict, "frames");
        if (named(frames, "dict")) {
            for (xmlNode* k = nextElement(frames->children); k; k = nextElement(k->next)) {
                xmlNode* v = nextElement(k->next);
                if (named(k, "key")) {
                    out.frames.push_back(text(k));
                    std::map<std::string, std::string> props;
                    if (named(v, "dict")) {
                        for (xmlNode* pk = nextElement(v->children); pk; pk = nextElement(pk->next)) {
                            xmlNode* pv = nextElement(pk->next);
                            if (!pv) break;
                            if (named(pk, "key"))
                                props[text(pk)] = named(pv, "true") ? "true" : named(pv, "false") ? "false" : text(pv);
                            pk = pv;
                        }
                    }
                    out.properties.push_back(std::move(props));
                }
                if (!v) break;
                k = v;
            }
        }
        xmlNode* meta = lookup(dict, "metadata");
        if (named(meta, "dict")) {
            xmlNode* tex = lookup(meta, "textureFileName");
            if (tex) out.textureFileName = text(tex);
            xmlNode* fmt = lookup(meta, "format");
            if (fmt) out.format = std::atoi(text(fmt).c_str());
        }
    }
    xmlFreeDoc(doc);
    return ok;
}

}  // namespace resxml
