/*
 * Plays skeleton animations by turning parsed bone, slot and atlas tables into a list of textured
 * quads. Both ways of creating a node end in createWithData, which sizes the page, bone and slot
 * arrays to match the tables, so one index serves a table and its pose array. Time moves only in
 * advance(), which steps the track clocks and queues; pose() then rebuilds bones, slots and quads
 * from the setup values, so no pose error builds up from frame to frame. draw() does no posing and
 * sends the quads that the last pose() left.
 */
#include "engine/scene/spine/spine_node.h"

#include <algorithm>
#include <cmath>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "engine/render/gl_program.h"
#include "engine/render/program_store.h"
#include "engine/render/texture.h"
#include "engine/render/texture_store.h"

namespace eng {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Keeps the trailing slash so a page name can be appended directly: "a/b.atlas" gives "a/", and a
// bare "b.atlas" gives an empty string.
std::string folderOf(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The value of a timeline at `t` into `out`; false before its first key.
bool sample(const SpineTimeline& tl, float t, float out[4], const SpineKey** at) {
    const std::vector<SpineKey>& keys = tl.keys;
    // Past this line at least one key has a time at or before t, which is what makes next - 1
    // below a valid iterator.
    if (keys.empty() || t < keys.front().time) return false;
    // Finds the first key strictly later than t, so a key exactly at t already counts as reached.
    // Of several keys at the same time the last wins: with times 0, 1, 1, 2 and t = 1, next is the
    // key at 2 and k0 is the second key at 1.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const SpineKey& k) { return v < k.time; });
    const SpineKey& k0 = *(next - 1);
    *at = &k0;
    for (int i = 0; i < 4; ++i) out[i] = k0.v[i];
    // The values of k0 stand unchanged after the last key, for a stepped key, and for attachment
    // keys, whose names cannot be blended.
    if (next == keys.end() || k0.stepped || tl.kind == SpineTimeline::ATTACHMENT) return true;
    const SpineKey& k1 = *next;
    const float span = k1.time - k0.time;
    // Keys at 1 and 3 with t = 1.5 give 0.25, a quarter of the way from k0 to k1.
    const float alpha = span > 0 ? (t - k0.time) / span : 1.0f;
    for (int i = 0; i < 4; ++i) {
        float d = k1.v[i] - k0.v[i];
        // Going from 170 to -170 degrees, d is -340; rounding -340/360 gives -1, so d becomes 20
        // and the halfway value is 180 instead of 0.
        if (tl.kind == SpineTimeline::ROTATE) d -= 360.0f * std::round(d / 360.0f);  // the short way round
        out[i] = k0.v[i] + d * alpha;
    }
    return true;
}

}  // namespace

// The pair (a, c) is where the bone's own x axis points in the node, so its angle includes the
// rotation of every parent. The result is in degrees, from -180 to 180.
float SpineBonePose::worldRotation() const { return std::atan2(c, a) / kDegToRad; }

SpineNode::~SpineNode() = default;

SpineNode* SpineNode::createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    // Both names are checked before either file is opened.
    for (const std::string* f : {&jsonFile, &atlasFile}) {
        if (f->empty() || !FileAccess::isContainedPath(*f)) {
            logLine("[scene] Failed to load skeleton '%s': the name leaves the resource folders.", f->c_str());
            return nullptr;
        }
    }
    FileAccess& files = FileAccess::shared();
    const Bytes json = files.readFile(jsonFile);
    if (json.empty()) {
        logLine("[scene] Failed to load skeleton '%s': missing or empty.", jsonFile.c_str());
        return nullptr;
    }
    SpineSkeletonData data;
    std::string why;
    if (readSpineSkeleton(reinterpret_cast<const char*>(json.data()), json.size(), scale, data, &why) != Result::OK) {
        logLine("[scene] Failed to load skeleton '%s': %s.", jsonFile.c_str(), why.c_str());
        return nullptr;
    }
    const Bytes atlasText = files.readFile(atlasFile);
    SpineAtlas atlas;
    if (atlasText.empty()) {
        logLine("[scene] Failed to load skeleton atlas '%s': missing or empty.", atlasFile.c_str());
        return nullptr;
    }
    if (readSpineAtlas(reinterpret_cast<const char*>(atlasText.data()), atlasText.size(), atlas, &why) != Result::OK) {
        logLine("[scene] Failed to load skeleton atlas '%s': %s.", atlasFile.c_str(), why.c_str());
        return nullptr;
    }
    std::vector<Ref<Texture>> textures;
    Renderer* r = Renderer::current();
    for (const SpineAtlasPage& page : atlas.pages) {
        if (!FileAccess::isContainedPath(page.image)) {
            logLine("[scene] Failed to load skeleton atlas '%s': page '%s' leaves the resource folders.",
                    atlasFile.c_str(), page.image.c_str());
            return nullptr;
        }
        // With no current renderer every page gets a null texture; the node is still created and
        // can be posed, but buildQuads skips its regions.
        Texture* t = r ? r->textures().load(folderOf(atlasFile) + page.image) : nullptr;
        if (t && page.nearest) {
            TexParams p;
            p.minFilter = p.magFilter = GL_NEAREST;
            t->setParams(p);
        }
        // A null is pushed as well, because a region's page number is used directly as the index
        // into this list.
        textures.emplace_back(t);
    }
    return createWithData(std::move(data), std::move(atlas), std::move(textures));
}

SpineNode* SpineNode::createWithData(SpineSkeletonData data, SpineAtlas atlas, std::vector<Ref<Texture>> textures) {
    auto* n = new SpineNode();
    n->m_data = std::move(data);
    n->m_atlas = std::move(atlas);
    n->m_pages = std::move(textures);
    // Pads a short texture list with nulls and drops extra entries, so each atlas page has exactly
    // one entry here.
    n->m_pages.resize(n->m_atlas.pages.size());
    n->m_bones.resize(n->m_data.bones.size());
    n->m_slots.resize(n->m_data.slots.size());
    // Gives the node its setup pose and quads before any animation is set. The arrays must have
    // their final sizes by now, since pose() only fills them.
    n->pose();
    n->autorelease();
    return n;
}

std::unique_ptr<SpineTrackEntry> SpineNode::makeEntry(const std::string& name, bool loop, float delay) const {
    const SpineAnimation* anim = m_data.findAnimation(name);
    if (!anim) return nullptr;
    auto e = std::make_unique<SpineTrackEntry>();
    e->animation = name;
    e->loop = loop;
    // An infinite or NaN delay would break the comparisons in advance(), so it becomes 0, which
    // addAnimation() reads as "after the previous entry's end".
    e->delay = std::isfinite(delay) ? delay : 0;
    e->endTime = anim->duration;
    return e;
}

const SpineTrackEntry* SpineNode::setAnimation(int track, const std::string& name, bool loop) {
    if (track < 0 || track >= MAX_TRACKS) return nullptr;
    // The entry is built before the track is touched, so an unknown name returns with the current
    // entry and the queue intact.
    std::unique_ptr<SpineTrackEntry> e = makeEntry(name, loop, 0);
    if (!e) return nullptr;
    Track& t = m_tracks[track];
    t.queue.clear();
    t.current = std::move(e);
    pose();
    // The track owns the entry; the returned pointer is good only until that entry is replaced or
    // cleared.
    return t.current.get();
}

const SpineTrackEntry* SpineNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    if (track < 0 || track >= MAX_TRACKS) return nullptr;
    std::unique_ptr<SpineTrackEntry> e = makeEntry(name, loop, delay);
    if (!e) return nullptr;
    Track& t = m_tracks[track];
    // The new entry's delay is measured on the clock of whichever entry will play just before it:
    // the last queued one, or the current one if the queue is empty.
    const SpineTrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    if (!last) {
        // Nothing plays: the entry starts after its delay, from now.
        e->time = -std::max(e->delay, 0.0f);
        // The wait now sits in the clock: a delay of 2 starts it at -2, and apply() ignores
        // negative times, so this track changes nothing for two seconds.
        e->delay = 0;
        t.current = std::move(e);
        pose();
        return t.current.get();
    }
    // Turns a relative delay into a plain start time, so advance() has one number to compare.
    // After an entry of 2 seconds, a delay of -0.5 becomes 1.5 and cuts its tail, while -3 is held
    // at 0. For a looping entry, endTime is the length of one pass.
    if (e->delay <= 0) e->delay = std::max(last->endTime + e->delay, 0.0f);
    t.queue.push_back(std::move(e));
    // Promotion to current moves the owning pointer and not the entry, so this address stays valid
    // while the entry waits and while it plays.
    return t.queue.back().get();
}

void SpineNode::clearTracks() {
    for (Track& t : m_tracks) {
        t.current.reset();
        t.queue.clear();
    }
    pose();
}

const SpineTrackEntry* SpineNode::current(int track) const {
    return track >= 0 && track < MAX_TRACKS ? m_tracks[track].current.get() : nullptr;
}

std::size_t SpineNode::queued(int track) const {
    return track >= 0 && track < MAX_TRACKS ? m_tracks[track].queue.size() : 0;
}

bool SpineNode::setSkin(const std::string& name) {
    if (!m_data.findSkin(name)) return false;
    // Only the name is kept; buildQuads() looks the skin up again on each pose.
    m_skin = name;
    pose();
    return true;
}

void SpineNode::advance(float dt) {
    // A negative or non-finite step counts as 0, so the clocks never run backwards or turn into
    // NaN.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (Track& t : m_tracks) {
        if (!t.current) continue;
        t.current->time += dt;
        // A loop, because one long step may pass several queued entries. With the clock at 1.9, a
        // step of 0.5 and a delay of 2, the next entry starts at 0.4, and that is then tested
        // against the delay of the one behind it.
        while (!t.queue.empty() && t.current->time >= t.queue.front()->delay) {
            const float carry = t.current->time - t.queue.front()->delay;
            // This destroys the finished entry, so pointers handed out for it end here. The carry
            // had to be computed first, since the front slot is empty after the move.
            t.current = std::move(t.queue.front());
            t.queue.erase(t.queue.begin());
            t.current->time = carry;
        }
    }
    pose();
}

void SpineNode::apply(const SpineAnimation& anim, float time) {
    // A negative time means the entry is still waiting out its delay.
    if (time < 0) return;
    for (const SpineTimeline& tl : anim.timelines) {
        float v[4];
        const SpineKey* key = nullptr;
        // Before the first key the channel keeps what the setup pose or a lower track gave it.
        if (!sample(tl, time, v, &key)) continue;
        if (tl.kind == SpineTimeline::ATTACHMENT || tl.kind == SpineTimeline::COLOR) {
            SpineSlotPose& s = m_slots[static_cast<std::size_t>(tl.target)];
            if (tl.kind == SpineTimeline::ATTACHMENT)
                s.attachment = key->name;
            else
                s.color = {v[0], v[1], v[2], v[3]};
            continue;
        }
        // Keys are relative to the setup pose, not to the value already in the bone. A higher
        // track therefore replaces a lower one on the same channel, and the two do not add up.
        // Rotation and translation are added to the setup value and scale multiplies it: setup 2
        // with key 0.5 gives 1.
        const SpineBoneData& setup = m_data.bones[static_cast<std::size_t>(tl.target)];
        SpineBonePose& b = m_bones[static_cast<std::size_t>(tl.target)];
        if (tl.kind == SpineTimeline::ROTATE) {
            b.rotation = setup.rotation + v[0];
        } else if (tl.kind == SpineTimeline::TRANSLATE) {
            b.x = setup.x + v[0];
            b.y = setup.y + v[1];
        } else {
            b.scaleX = setup.scaleX * v[0];
            b.scaleY = setup.scaleY * v[1];
        }
    }
}

void SpineNode::pose() {
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        const SpineBoneData& s = m_data.bones[i];
        m_bones[i] = SpineBonePose();
        m_bones[i].x = s.x, m_bones[i].y = s.y, m_bones[i].rotation = s.rotation;
        m_bones[i].scaleX = s.scaleX, m_bones[i].scaleY = s.scaleY;
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        m_slots[i].color = m_data.slots[i].color;
        m_slots[i].attachment = m_data.slots[i].attachment;
    }
    for (const Track& t : m_tracks) {
        if (!t.current) continue;
        const SpineAnimation* anim = m_data.findAnimation(t.current->animation);
        if (!anim) continue;
        // Wraps a copy, because advance() needs the unwrapped clock to compare with queue delays.
        // With a duration of 2, a clock of 5 samples at 1. The duration test avoids fmod by zero,
        // which would give NaN.
        float time = t.current->time;
        if (t.current->loop && anim->duration > 0 && time > 0) time = std::fmod(time, anim->duration);
        apply(*anim, time);
    }
    // Parents come first in the list, so one pass gives every world transform.
    for (std::size_t i = 0; i < m_bones.size(); ++i) {
        SpineBonePose& b = m_bones[i];
        const float r = b.rotation * kDegToRad;
        const float la = std::cos(r) * b.scaleX, lb = -std::sin(r) * b.scaleY;
        const float lc = std::sin(r) * b.scaleX, ld = std::cos(r) * b.scaleY;
        const int parent = m_data.bones[i].parent;
        if (parent < 0) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld, b.worldX = b.x, b.worldY = b.y;
            continue;
        }
        const SpineBonePose& p = m_bones[static_cast<std::size_t>(parent)];
        // Multiplies the parent's finished matrix by the local one. With a parent turned 90
        // degrees at (10, 0), a child at x = 5, y = 0 lands at (10, 5).
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    }
    // Must come after the bone pass, as the corners are placed with the world transforms.
    buildQuads();
    needTravel();
}

void SpineNode::buildQuads() {
    m_quads.clear();
    m_quadTextures.clear();
    const SpineSkin* skin = m_skin.empty() ? nullptr : m_data.findSkin(m_skin);
    const SpineSkin* fallback = m_data.findSkin("default");
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const SpineSlotPose& s = m_slots[i];
        if (s.attachment.empty()) continue;
        const int slot = static_cast<int>(i);
        const SpineRegionAttachment* att = skin ? skin->find(slot, s.attachment) : nullptr;
        // The chosen skin need not be complete: an attachment it lacks is taken from "default".
        if (!att && fallback) att = fallback->find(slot, s.attachment);
        if (!att) continue;
        const SpineAtlasRegion* region = m_atlas.find(att->region);
        if (!region) {
            // This runs on every pose, so without the list a missing region would be logged each
            // frame.
            if (std::find(m_missingLogged.begin(), m_missingLogged.end(), att->region) == m_missingLogged.end()) {
                m_missingLogged.push_back(att->region);
                logLine("[scene] Skeleton region '%s' is not in the atlas: not drawn.", att->region.c_str());
            }
            continue;
        }
        Texture* tex = m_pages[static_cast<std::size_t>(region->page)].get();
        const SpineAtlasPage& page = m_atlas.pages[static_cast<std::size_t>(region->page)];
        // The original sizes are divisors just below, so zero or less is skipped along with
        // missing textures.
        if (!tex || region->origWidth <= 0 || region->origHeight <= 0) continue;
        // The packed rectangle inside the attachment's box: whitespace the
        // packer cut off is kept as the offset.
        const float sx = att->width / static_cast<float>(region->origWidth);
        const float sy = att->height / static_cast<float>(region->origHeight);
        // For a width of 100 and an original width of 50, sx is 2; an offset of 5 and a packed
        // width of 40 then span -40 to 40.
        const float x1 = -att->width / 2 + region->offsetX * sx, y1 = -att->height / 2 + region->offsetY * sy;
        const float x2 = x1 + region->width * sx, y2 = y1 + region->height * sy;
        // Attachment space into bone space, then bone space into the node.
        const float r = att->rotation * kDegToRad;
        const float ca = std::cos(r), sa = std::sin(r);
        const SpineBonePose& b = m_bones[static_cast<std::size_t>(m_data.slots[i].bone)];
        auto place = [&](QuadVertex& v, float x, float y) {
            const float ax = att->x + (x * ca - y * sa) * att->scaleX;
            const float ay = att->y + (x * sa + y * ca) * att->scaleY;
            v.x = b.a * ax + b.b * ay + b.worldX;
            v.y = b.c * ax + b.d * ay + b.worldY;
            v.z = 0;
        };
        Quad q;
        place(q.bl, x1, y1);
        place(q.br, x2, y1);
        place(q.tl, x1, y2);
        place(q.tr, x2, y2);
        // Texture rows start at the image's top row, so v grows downwards;
        // a rotated region is stored turned, as sprite frames are.
        const float pw = static_cast<float>(page.width), ph = static_cast<float>(page.height);
        const float u1 = region->x / pw, v1 = region->y / ph;
        if (region->rotated) {
            // A turned region covers height across and width down: 30 by 10 at the origin of a 100
            // by 100 page ends at u 0.1, v 0.3. The quad's horizontal edges therefore run along v.
            const float u2 = (region->x + region->height) / pw, v2 = (region->y + region->width) / ph;
            q.bl.u = u1, q.bl.v = v1, q.br.u = u1, q.br.v = v2;
            q.tl.u = u2, q.tl.v = v1, q.tr.u = u2, q.tr.v = v2;
        } else {
            const float u2 = (region->x + region->width) / pw, v2 = (region->y + region->height) / ph;
            q.tl.u = u1, q.tl.v = v1, q.tr.u = u2, q.tr.v = v1;
            q.bl.u = u1, q.bl.v = v2, q.br.u = u2, q.br.v = v2;
        }
        const bool premultiplied = tex->hasPremultipliedAlpha();
        auto byte = [](float f) {
            // Clamping comes first because a value outside 0..1 would not fit the byte. 0.5 gives
            // 128.
            return static_cast<std::uint8_t>(std::lround(std::min(std::max(f, 0.0f), 1.0f) * 255));
        };
        Color4B c;
        const float a = s.color.a;
        // Must agree with the blend factor draw() picks: GL_ONE expects colour already multiplied
        // by alpha.
        c.r = byte(premultiplied ? s.color.r * a : s.color.r);
        c.g = byte(premultiplied ? s.color.g * a : s.color.g);
        c.b = byte(premultiplied ? s.color.b * a : s.color.b);
        c.a = byte(a);
        q.bl.color = q.br.color = q.tl.color = q.tr.color = c;
        m_quads.push_back(q);
        // Pushed together with the quad, so both lists share indices. The raw pointer relies on
        // m_pages holding the reference.
        m_quadTextures.push_back(tex);
    }
}

void SpineNode::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SpineNode::onExit() {
    // Undoes onEnter() in reverse order; the tracks keep their clocks and queues while updates are
    // off.
    unscheduleUpdate();
    Node::onExit();
}

void SpineNode::update(float dt) { advance(dt); }

void SpineNode::draw() {
    Renderer* r = Renderer::current();
    if (!r || !canDraw() || m_quads.empty()) return;
    GlProgram* p = r->programs().programForKey(ProgramStore::POSITION_TEXTURE_COLOR);
    if (!p) return;
    r->drawLog().add(DrawLog::Kind::DRAW, std::to_string(tag()));
    p->use();
    p->setUniformsForBuiltins();
    // One call per run of quads on the same page.
    std::size_t start = 0;
    // Only neighbours are joined, to keep slot order and thus overlap: pages A, A, B, A take three
    // calls.
    while (start < m_quads.size()) {
        std::size_t end = start + 1;
        Texture* tex = m_quadTextures[start];
        while (end < m_quads.size() && m_quadTextures[end] == tex) ++end;
        r->blendFunc(tex->hasPremultipliedAlpha() ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        r->drawQuads(&m_quads[start], static_cast<int>(end - start), tex->name());
        start = end;
    }
}

}  // namespace eng
