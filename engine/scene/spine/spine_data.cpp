/*
 * Turns skeleton JSON and a line-based atlas text into plain data tables. The skeleton reader
 * parses the whole text, then walks bones, slots, skins and animations in that order, because
 * later lists name entries of earlier ones and those names become indexes while reading. The atlas
 * reader goes line by line and remembers which page or region the next settings belong to. Both
 * report through Fail, which stores a reason and yields BAD_INPUT, and both hand back an empty
 * result instead of a half-filled one when a step fails.
 */
#include "engine/scene/spine/spine_data.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/data/json_text.h"

namespace eng {

namespace {

// A reader's failure: the first reason wins.
struct Fail {
    // May be null when the caller wants no reason; the readers return as soon as one call fails,
    // so a single reason is written.
    std::string* reason;
    Result operator()(const std::string& why) const {
        if (reason) *reason = why;
        return Result::BAD_INPUT;
    }
};

// The member `key` of an object, or null (also for a value that is not an
// object: the library asserts on those).
const Json::Value* field(const Json::Value& v, const char* key) {
    if (!v.isObject()) return nullptr;
    // This lookup takes the key as a begin and end pointer and gives null for a missing member,
    // without adding one.
    return v.find(key, key + std::strlen(key));
}

// A number member, `def` when absent; false for a member that is not a
// finite number.
bool number(const Json::Value& v, const char* key, float def, float& out) {
    const Json::Value* f = field(v, key);
    // An explicit JSON null counts as absent and takes the default.
    if (!f || f->isNull()) {
        out = def;
        return true;
    }
    if (!f->isNumeric()) return false;
    const double d = f->asDouble();
    // The bound lies far below the largest float (about 3.4e38), so the narrowing below cannot
    // overflow to infinity.
    if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
    out = static_cast<float>(d);
    return true;
}

// A string member, `def` when absent; false for a member of another type.
bool text(const Json::Value& v, const char* key, const std::string& def, std::string& out) {
    const Json::Value* f = field(v, key);
    if (!f || f->isNull()) {
        out = def;
        return true;
    }
    if (!f->isString()) return false;
    out = f->asString();
    return true;
}

// Returns -1 for a character that is not a hex digit, which parseColor tests before combining two
// digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb", opaque) into 0..1 channels.
bool parseColor(const std::string& s, SpineColor& out) {
    if (s.size() != 8 && s.size() != 6) return false;
    // Alpha starts at 1 and is overwritten only by a fourth pair. For example "ff8000" gives 1,
    // 128/255 (about 0.502) and 0, with alpha left at 1.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        const int hi = hexDigit(s[2 * i]), lo = hexDigit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once every digit has parsed, so a bad colour leaves the caller's value
    // untouched.
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// An empty string is accepted and leaves `out` as it was, so callers set their default colour
// beforehand.
bool colorMember(const Json::Value& v, const char* key, SpineColor& out) {
    std::string s;
    if (!text(v, key, "", s)) return false;
    return s.empty() || parseColor(s, out);
}

// Appends the bones in file order and fills the name index as it goes. A parent can therefore only
// be a bone already read, which keeps each parent at a lower index than its children and rules out
// cycles.
Result readBones(const Json::Value& bones, float scale, SpineSkeletonData& out, const Fail& fail) {
    if (!bones.isArray()) return fail("\"bones\" is not a list");
    if (bones.size() > SpineSkeletonData::MAX_BONES) return fail("more bones than the reader takes");
    for (Json::ArrayIndex i = 0; i < bones.size(); ++i) {
        const Json::Value& b = bones[i];
        SpineBoneData d;
        std::string parent;
        if (!text(b, "name", "", d.name) || d.name.empty()) return fail("a bone without a name");
        if (!text(b, "parent", "", parent)) return fail("bone \"" + d.name + "\": a parent that is not a name");
        if (!parent.empty()) {
            // The bone itself is not in the index yet, so one that names itself as parent is
            // refused as well.
            d.parent = out.findBone(parent);
            if (d.parent < 0) return fail("bone \"" + d.name + "\": parent \"" + parent + "\" unknown or later");
        }
        if (!number(b, "length", 0, d.length) || !number(b, "x", 0, d.x) || !number(b, "y", 0, d.y) ||
            !number(b, "rotation", 0, d.rotation) || !number(b, "scaleX", 1, d.scaleX) ||
            !number(b, "scaleY", 1, d.scaleY))
            return fail("bone \"" + d.name + "\": a value that is not a number");
        // Only lengths and positions take the scale; rotation is an angle and scaleX and scaleY
        // are ratios. With scale 0.5, an x of 40 becomes 20 while a scaleX of 2 stays 2.
        d.length *= scale;
        d.x *= scale;
        d.y *= scale;
        // Must come before the emplace, which would silently keep the first entry and leave the
        // second bone unreachable by name.
        if (out.findBone(d.name) >= 0) return fail("bone \"" + d.name + "\" named twice");
        out.boneIndex.emplace(d.name, static_cast<int>(out.bones.size()));
        out.bones.push_back(d);
    }
    return Result::OK;
}

// Needs the bones to be read already, since each slot stores its bone as an index. Slots keep
// their order in the list.
Result readSlots(const Json::Value& slots, SpineSkeletonData& out, const Fail& fail) {
    if (!slots.isArray()) return fail("\"slots\" is not a list");
    if (slots.size() > SpineSkeletonData::MAX_BONES) return fail("more slots than the reader takes");
    for (Json::ArrayIndex i = 0; i < slots.size(); ++i) {
        const Json::Value& s = slots[i];
        SpineSlotData d;
        std::string bone;
        if (!text(s, "name", "", d.name) || d.name.empty()) return fail("a slot without a name");
        // The index is assigned inside the condition, so a bone value of the wrong type and an
        // unknown name end in the same failure.
        if (!text(s, "bone", "", bone) || (d.bone = out.findBone(bone)) < 0)
            return fail("slot \"" + d.name + "\": unknown bone");
        if (!colorMember(s, "color", d.color)) return fail("slot \"" + d.name + "\": a bad colour");
        if (!text(s, "attachment", "", d.attachment)) return fail("slot \"" + d.name + "\": a bad attachment");
        out.slotIndex.emplace(d.name, static_cast<int>(out.slots.size()));
        out.slots.push_back(d);
    }
    return Result::OK;
}

// Builds for each skin a two-level table, slot index and then attachment name, which
// SpineSkin::find searches. The slots must have been read before.
Result readSkins(const Json::Value& skins, float scale, SpineSkeletonData& out, const Fail& fail) {
    if (!skins.isObject()) return fail("\"skins\" is not a table");
    for (auto it = skins.begin(); it != skins.end(); ++it) {
        SpineSkin skin;
        skin.name = it.name();
        if (!it->isObject()) return fail("skin \"" + skin.name + "\" is not a table");
        for (auto slotIt = it->begin(); slotIt != it->end(); ++slotIt) {
            const int slot = out.findSlot(slotIt.name());
            if (slot < 0) return fail("skin \"" + skin.name + "\": unknown slot \"" + slotIt.name() + "\"");
            if (!slotIt->isObject()) return fail("skin \"" + skin.name + "\": a slot entry that is not a table");
            for (auto a = slotIt->begin(); a != slotIt->end(); ++a) {
                std::string type;
                if (!text(*a, "type", "region", type)) return fail("attachment \"" + a.name() + "\": a bad type");
                // Skipped before its values are read, so an unsupported attachment does not fail
                // the file; looking up its name in this skin later finds nothing.
                if (type != "region") continue;  // meshes and the rest are not drawn
                SpineRegionAttachment r;
                // Without a name of its own, the attachment uses its key in the table as the atlas
                // region name.
                if (!text(*a, "name", a.name(), r.region) || !number(*a, "x", 0, r.x) || !number(*a, "y", 0, r.y) ||
                    !number(*a, "rotation", 0, r.rotation) || !number(*a, "scaleX", 1, r.scaleX) ||
                    !number(*a, "scaleY", 1, r.scaleY) || !number(*a, "width", 0, r.width) ||
                    !number(*a, "height", 0, r.height))
                    return fail("attachment \"" + a.name() + "\": a value of the wrong type");
                // The offset and the size are lengths and follow the skeleton's scale; rotation,
                // scaleX and scaleY do not. At scale 0.5 a region 100 wide is stored as 50.
                r.x *= scale;
                r.y *= scale;
                r.width *= scale;
                r.height *= scale;
                skin.attachments[slot][a.name()] = r;
            }
        }
        out.skins.push_back(std::move(skin));
    }
    return Result::OK;
}

// The keys of one timeline; `values` names the members read into v[].
Result readKeys(const Json::Value& keys, SpineTimeline& tl, const char* const* values, int count, float def,
                float scale, float& duration, const Fail& fail) {
    // Serves every timeline kind: rotate, translate and scale pass member names in `values`, while
    // attachment and colour timelines pass null with a count of 0 and are read by the branches on
    // tl.kind, which must be set before the call.
    if (!keys.isArray()) return fail("a timeline that is not a list");
    if (keys.size() > SpineSkeletonData::MAX_KEYS) return fail("more keys in a timeline than the reader takes");
    tl.keys.reserve(keys.size());
    for (Json::ArrayIndex i = 0; i < keys.size(); ++i) {
        const Json::Value& k = keys[i];
        SpineKey key;
        const Json::Value* time = field(k, "time");
        // The separate null test is needed because number() would accept a missing time and give
        // it the default 0.
        if (!time || !number(k, "time", 0, key.time) || key.time < 0) return fail("a key without a time");
        for (int n = 0; n < count; ++n) {
            if (!number(k, values[n], def, key.v[n])) return fail("a key value that is not a number");
            // The default is multiplied too, which does no harm because the callers pair a real
            // scale only with a default of 0, and a default of 1 with a scale of 1.
            key.v[n] *= scale;
        }
        if (tl.kind == SpineTimeline::ATTACHMENT) {
            const Json::Value* name = field(k, "name");
            if (name && !name->isNull() && !name->isString()) return fail("an attachment key with a bad name");
            // A missing or null name is allowed and leaves key.name as it was constructed.
            if (name && name->isString()) key.name = name->asString();
        } else if (tl.kind == SpineTimeline::COLOR) {
            SpineColor c;
            if (!colorMember(k, "color", c)) return fail("a colour key with a bad colour");
            // Colour keys share the v array with the other kinds, in the order red, green, blue,
            // alpha, so v needs room for four values.
            key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b, key.v[3] = c.a;
        }
        const Json::Value* curve = field(k, "curve");
        // Only the word "stepped" is kept; a curve given in another form, such as a list of
        // control points, leaves the key not stepped.
        key.stepped = curve && curve->isString() && curve->asString() == "stepped";
        // The duration is the caller's running maximum over all timelines of the animation. If one
        // ends at 0.8 and another at 1.2, it ends up as 1.2.
        duration = std::max(duration, key.time);
        tl.keys.push_back(key);
    }
    // Puts the keys in time order whatever their order in the text; the stable sort lets keys with
    // equal times keep their file order.
    std::stable_sort(tl.keys.begin(), tl.keys.end(),
                     [](const SpineKey& a, const SpineKey& b) { return a.time < b.time; });
    return Result::OK;
}

// Reads one animation into a flat list of timelines, each with a kind and a target index. The
// target is a bone for rotate, translate and scale, and a slot for attachment and colour, so it
// means nothing without the kind. Timeline names outside the two tables below are passed over.
Result readAnimation(const std::string& name, const Json::Value& anim, float scale, const SpineSkeletonData& data,
                     SpineAnimation& out, const Fail& fail) {
    static const char* const kAngle[] = {"angle"};
    static const char* const kXY[] = {"x", "y"};
    out.name = name;
    if (!anim.isObject()) return fail("animation \"" + name + "\" is not a table");
    if (const Json::Value* bones = field(anim, "bones")) {
        if (!bones->isObject()) return fail("animation \"" + name + "\": \"bones\" is not a table");
        for (auto b = bones->begin(); b != bones->end(); ++b) {
            const int bone = data.findBone(b.name());
            if (bone < 0) return fail("animation \"" + name + "\": unknown bone \"" + b.name() + "\"");
            if (!b->isObject()) return fail("animation \"" + name + "\": a bone entry that is not a table");
            struct Kind {
                const char* key;
                SpineTimeline::Kind kind;
                const char* const* values;
                int count;
                float def;
                bool scaled;
            };
            // Only translation is a distance, so it alone takes the skeleton's scale. A missing
            // member means no change: 0 for an angle or offset, 1 for a scale. The key {"x": 2}
            // under "scale" thus reads as 2 and 1, and {"x": 10} under "translate" at scale 0.5
            // reads as 5 and 0.
            const Kind kinds[] = {{"rotate", SpineTimeline::ROTATE, kAngle, 1, 0, false},
                                  {"translate", SpineTimeline::TRANSLATE, kXY, 2, 0, true},
                                  {"scale", SpineTimeline::SCALE, kXY, 2, 1, false}};
            for (const Kind& k : kinds) {
                const Json::Value* keys = field(*b, k.key);
                if (!keys) continue;
                SpineTimeline tl;
                tl.kind = k.kind;
                tl.target = bone;
                // out.duration is passed on by reference, so it keeps growing from one timeline to
                // the next.
                Result r = readKeys(*keys, tl, k.values, k.count, k.def, k.scaled ? scale : 1.0f, out.duration, fail);
                if (r != Result::OK) return r;
                out.timelines.push_back(std::move(tl));
            }
        }
    }
    if (const Json::Value* slots = field(anim, "slots")) {
        if (!slots->isObject()) return fail("animation \"" + name + "\": \"slots\" is not a table");
        for (auto s = slots->begin(); s != slots->end(); ++s) {
            const int slot = data.findSlot(s.name());
            if (slot < 0) return fail("animation \"" + name + "\": unknown slot \"" + s.name() + "\"");
            const std::pair<const char*, SpineTimeline::Kind> kinds[] = {{"attachment", SpineTimeline::ATTACHMENT},
                                                                         {"color", SpineTimeline::COLOR}};
            for (const auto& k : kinds) {
                const Json::Value* keys = field(*s, k.first);
                if (!keys) continue;
                SpineTimeline tl;
                tl.kind = k.second;
                tl.target = slot;
                // No value members and a scale of 1, because attachment names and colours have no
                // length to scale.
                Result r = readKeys(*keys, tl, nullptr, 0, 0, 1.0f, out.duration, fail);
                if (r != Result::OK) return r;
                out.timelines.push_back(std::move(tl));
            }
        }
    }
    return Result::OK;
}

// Runs the list readers in the order their references need. Only "bones" is required; slots, skins
// and animations may be absent, but a skin or animation that names a slot fails if no slots were
// read.
Result readAll(const Json::Value& root, float scale, SpineSkeletonData& out, const Fail& fail) {
    if (!root.isObject()) return fail("the text is not a table");
    const Json::Value* bones = field(root, "bones");
    if (!bones) return fail("no \"bones\"");
    Result r = readBones(*bones, scale, out, fail);
    // An empty list passes readBones, so it is refused here; a failure from readBones goes on to
    // the next line with its own reason kept.
    if (r == Result::OK && out.bones.empty()) return fail("no bones");
    if (r != Result::OK) return r;
    if (const Json::Value* slots = field(root, "slots")) {
        if ((r = readSlots(*slots, out, fail)) != Result::OK) return r;
    }
    if (const Json::Value* skins = field(root, "skins")) {
        if ((r = readSkins(*skins, scale, out, fail)) != Result::OK) return r;
    }
    if (const Json::Value* anims = field(root, "animations")) {
        if (!anims->isObject()) return fail("\"animations\" is not a table");
        for (auto a = anims->begin(); a != anims->end(); ++a) {
            SpineAnimation anim;
            // `out` is passed twice: as the source of bone and slot indexes, and through `anim` as
            // the place the result is moved to afterwards.
            if ((r = readAnimation(a.name(), *a, scale, out, anim, fail)) != Result::OK) return r;
            out.animations.push_back(std::move(anim));
        }
    }
    return Result::OK;
}

}  // namespace

// Uses find at both levels instead of operator[], so a miss gives null and never adds an empty
// entry. The pointer is into the map and lasts only as long as that entry.
const SpineRegionAttachment* SpineSkin::find(int slot, const std::string& name) const {
    auto s = attachments.find(slot);
    if (s == attachments.end()) return nullptr;
    auto a = s->second.find(name);
    return a == s->second.end() ? nullptr : &a->second;
}

// The -1 for an unknown name is what the readers test for; they fail instead of storing it as a
// target.
int SpineSkeletonData::findBone(const std::string& name) const {
    auto it = boneIndex.find(name);
    return it == boneIndex.end() ? -1 : it->second;
}

int SpineSkeletonData::findSlot(const std::string& name) const {
    auto it = slotIndex.find(name);
    return it == slotIndex.end() ? -1 : it->second;
}

// A linear search that returns the first match. The pointer is into the vector, so adding skins or
// reading into the same data again may invalidate it.
const SpineSkin* SpineSkeletonData::findSkin(const std::string& name) const {
    for (const SpineSkin& s : skins)
        if (s.name == name) return &s;
    return nullptr;
}

const SpineAnimation* SpineSkeletonData::findAnimation(const std::string& name) const {
    for (const SpineAnimation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Clears `out` first, so nothing from an earlier read survives, even when the scale or the JSON is
// refused.
Result readSpineSkeleton(const char* text, std::size_t size, float scale, SpineSkeletonData& out, std::string* reason) {
    out = SpineSkeletonData();
    if (!std::isfinite(scale)) return Fail{reason}("a scale that is not a number");
    Json::Value root;
    Result r = parseJson(text, size, root, reason);
    if (r != Result::OK) return r;
    // Large numbers of small entries are cheap to parse but not to keep: the
    // caps above are checked as each list is read.
    r = readAll(root, scale, out, Fail{reason});
    // readAll fills `out` directly and may stop halfway, so the partial lists are dropped here;
    // the caller sees either a whole skeleton or an empty one.
    if (r != Result::OK) out = SpineSkeletonData();
    return r;
}

// ---- atlas ----------------------------------------------------------------------------------------

namespace {

// Also drops the carriage return that is left when lines ending in CR LF are split at the line
// feed.
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// "a, b" into two integers in a sane range.
bool pair(const std::string& value, int& a, int& b) {
    const char* p = value.c_str();
    char* end = nullptr;
    // strtol skips leading blanks and gives the nearest long value on overflow, which the range
    // check below then refuses where that value lies outside it.
    const long x = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') return false;
    ++p;
    const long y = std::strtol(p, &end, 10);
    if (end == p) return false;
    while (*end == ' ') ++end;
    // Text after the second number is refused, so "10, 20" is read as 10 and 20 but "10, 20, 30"
    // fails.
    if (*end != '\0') return false;
    const long kMax = 1 << 16;
    // Checked before the narrowing to int; `a` and `b` are written only when both numbers are
    // accepted.
    if (x < -kMax || x > kMax || y < -kMax || y > kMax) return false;
    a = static_cast<int>(x);
    b = static_cast<int>(y);
    return true;
}

}  // namespace

// Names need not be unique across the atlas; the first region in file order is returned.
const SpineAtlasRegion* SpineAtlas::find(const std::string& name) const {
    for (const SpineAtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

namespace {

// Works as a small state machine. A line without a colon starts a page if `pageNext` is set and
// otherwise a region; a line with a colon is a setting for the current region, or for the last
// page while `region` is null. For example, after a blank line "hero.png" opens a page, "size:
// 256,128" sets its size, "arm" opens a region and "xy: 2, 4" places it.
Result readAtlasInto(const char* text, std::size_t size, SpineAtlas& out, const Fail& fail) {
    const std::size_t kMaxBytes = 16u << 20;
    if (size > kMaxBytes) return fail("the atlas is too large");
    const std::size_t kMaxEntries = 65536;
    bool pageNext = true;  // at the start and after a blank line
    // Points into out.regions, which may move its elements when it grows, so it is taken afresh
    // from back() after each append.
    SpineAtlasRegion* region = nullptr;
    std::size_t at = 0, lineNo = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && text[end] != '\n') ++end;
        const std::string raw(text + at, end - at);
        // Steps over the line feed; for a last line without one this passes `size`, which ends the
        // loop.
        at = end + 1;
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty()) {
            pageNext = true;
            region = nullptr;
            continue;
        }
        // pair() reads through a C string and would stop at an embedded NUL, so trailing bytes
        // could go unnoticed.
        if (line.find('\0') != std::string::npos) return fail("a line with a NUL byte");
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (pageNext) {
                if (out.pages.size() >= kMaxEntries) return fail("too many pages");
                // The size starts at 0 by 0, which the check after the loop uses to find pages
                // that never got a size line.
                out.pages.push_back({line, 0, 0});
                pageNext = false;
                region = nullptr;
            } else {
                if (out.pages.empty()) return fail("a region before any page");
                if (out.regions.size() >= kMaxEntries) return fail("too many regions");
                out.regions.emplace_back();
                region = &out.regions.back();
                region->name = line;
                region->page = static_cast<int>(out.pages.size()) - 1;
            }
            continue;
        }
        // Guards the back() calls below, which are undefined on an empty vector.
        if (out.pages.empty()) return fail("a setting before any page, line " + std::to_string(lineNo));
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        int a = 0, b = 0;
        if (!region) {
            if (key == "size") {
                if (!pair(value, a, b) || a <= 0 || b <= 0)
                    return fail("a bad page size, line " + std::to_string(lineNo));
                out.pages.back().width = a;
                out.pages.back().height = b;
            }
            // Only the first filter named in the value counts, and the prefix match also takes
            // longer names that begin with "Nearest".
            if (key == "filter") out.pages.back().nearest = value.compare(0, 7, "Nearest") == 0;
            continue;  // format and repeat: the texture's own
        }
        // Region keys not handled here, such as "index", are passed over without an error.
        if (key == "rotate") {
            region->rotated = value == "true";
        } else if (key == "xy" || key == "size" || key == "orig" || key == "offset") {
            if (!pair(value, a, b)) return fail("a bad \"" + key + "\", line " + std::to_string(lineNo));
            if (key == "xy") region->x = a, region->y = b;
            if (key == "size") {
                if (a < 0 || b < 0) return fail("a negative region size, line " + std::to_string(lineNo));
                region->width = a, region->height = b;
                // Without an "orig" line the untrimmed size equals the packed one: "size: 40, 30"
                // alone gives an original of 40 by 30. An "orig" line wins in either order, since
                // a nonzero original is not replaced here and a later one overwrites it.
                if (region->origWidth == 0 && region->origHeight == 0) region->origWidth = a, region->origHeight = b;
            }
            if (key == "orig") region->origWidth = a, region->origHeight = b;
            if (key == "offset") region->offsetX = a, region->offsetY = b;
        }
    }
    // This can be judged only after the last line, as the size comes on a line of its own after
    // the page name.
    for (const SpineAtlasPage& p : out.pages)
        if (p.width <= 0 || p.height <= 0) return fail("page \"" + p.image + "\" has no size");
    return Result::OK;
}

}  // namespace

// Follows the same contract as readSpineSkeleton: `out` is emptied before reading and again on
// failure, so pages and regions read before a bad line are not kept.
Result readSpineAtlas(const char* text, std::size_t size, SpineAtlas& out, std::string* reason) {
    out = SpineAtlas();
    const Result r = readAtlasInto(text, size, out, Fail{reason});
    if (r != Result::OK) out = SpineAtlas();
    return r;
}

}  // namespace eng
