/*
 * Keeps a tree of nodes in drawing order, caches each node's local transform, draws the tree and
 * tracks which screen areas need redrawing. Children are appended cheaply and put in order when
 * next read. Property setters drop the cached transform and mark the node; a later travel pass
 * follows the marks from the root, refreshes world boxes and reports dirty rectangles, which
 * canDraw then tests. Code that calls out to children walks a snapshot or a ChildWalk, because
 * those calls may change the tree. Schedules and actions are passed on to the current SceneContext
 * with the node as their target.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <cmath>

#include "engine/loop/frame_renderer.h"
#include "engine/loop/frame_scheduler.h"
#include "engine/render/renderer.h"
#include "engine/scene/action/action_runner.h"
#include "engine/scene/offscreen_target.h"
#include "engine/scene/scene_context.h"

namespace eng {

// One visit's walk over a node's children. The walk reads the node's own list
// while it stays unchanged; the first change made during the walk (by a
// child's visit or by draw) first copies the list as it was into `saved`,
// and the walk goes on over that copy, so the children of the walk's start
// are visited once each and stay alive meanwhile, without a copy per visit.
struct ChildWalk {
    Node* node;
    ChildWalk* outer;  // an enclosing walk over the same node's children
    // Empty until beforeChildrenChange fills it.
    RefVec<Node> saved;
    // Points at the live list or at `saved`, and can switch in the middle of a walk, so it has to
    // be read again at each step.
    const RefVec<Node>* list;

    explicit ChildWalk(Node* n) : node(n), outer(n->m_walk), list(&n->m_children) { n->m_walk = this; }
    ~ChildWalk() { node->m_walk = outer; }
    // The node holds this walk's address and `list` may point into its own `saved`, so a copied
    // walk would leave both wrong.
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;
};

namespace {
// Shared by all parents and raised on each insertion, so no two children of a node tie on (z,
// arrival).
unsigned long g_arrival = 0;
constexpr float DEG = 3.14159265358979323846f / 180.0f;

FrameScheduler& scheduler() { return SceneContext::current().scheduler(); }
ActionRunner& runner() { return SceneContext::current().actionRunner(); }
// Asks installed() first, so nodes can be used before a context exists. Callers of addDirty test
// this beforehand, since addDirty goes straight to the current context.
bool partlyDraw() { return SceneContext::installed() && SceneContext::current().partlyDrawEnabled(); }
void addDirty(const Rect& r) { SceneContext::current().addDirtyRect(r, 2); }
}  // namespace

Node::Node() = default;

// Has to run before the list is touched, as the copy must hold the old contents. Several walks can
// be open when a visit re-enters the same node, so the whole chain is switched.
void Node::beforeChildrenChange() {
    for (ChildWalk* w = m_walk; w; w = w->outer) {
        if (w->list != &m_children) continue;  // already on its copy
        w->saved = m_children;
        w->list = &w->saved;
    }
}

Node::~Node() {
    // A child held by someone else outlives this node and would keep a dangling parent pointer.
    for (const Ref<Node>& c : m_children)
        if (c->m_parent == this) c->m_parent = nullptr;
}

Node* Node::create() {
    auto* n = new Node();
    n->autorelease();
    return n;
}

// ---------------------------------------------------------------- tree

// A newcomer arrives last. Going in at the end keeps the list in order when
// its z is the highest so far; otherwise it waits there until the next read
// of the children merges it into place.
void Node::insertChild(Node* child, int z) {
    beforeChildrenChange();
    child->m_z = z;
    child->m_arrival = ++g_arrival;
    const std::size_t n = m_children.count();
    // With z values 0 and 5 sorted, adding 5 keeps the order and the count becomes 3. Adding 3
    // next leaves the count at 3 of 4, which makes the next read sort. While one child waits,
    // later ones wait too, even with a higher z.
    const bool inOrder = n == 0 || (m_sortedCount == n && m_children.at(n - 1)->m_z <= z);
    m_children.add(child);
    if (inOrder) m_sortedCount = n + 1;
}

void Node::sortChildren() const {
    // Sorting moves entries, so an open walk needs its copy here as much as for an add or a
    // removal.
    const_cast<Node*>(this)->beforeChildrenChange();
    m_children.mergeTail(m_sortedCount, [](const Ref<Node>& a, const Ref<Node>& b) {
        return a->m_z != b->m_z ? a->m_z < b->m_z : a->m_arrival < b->m_arrival;
    });
    m_sortedCount = m_children.count();
}

// The child's place in the sorted list, by binary search on its own
// (z, arrival); a plain scan only if the list was put out of order.
long Node::indexOfChild(const Node* child) const {
    const RefVec<Node>& list = sortedChildren();
    const auto at = std::lower_bound(list.begin(), list.end(), child, [](const Ref<Node>& c, const Node* key) {
        return c->m_z != key->m_z ? c->m_z < key->m_z : c->m_arrival < key->m_arrival;
    });
    if (at != list.end() && at->get() == child) return static_cast<long>(at - list.begin());
    // Reached when _setZOrder has changed a z without moving the child, so that the keys no longer
    // match the order.
    return list.indexOf(child);
}

void Node::addChild(Node* child) {
    if (child) addChild(child, child->m_z, child->m_tag);
}

void Node::addChild(Node* child, int z) {
    if (child) addChild(child, z, child->m_tag);
}

// The shorter overloads end here, so an override of this one also sees their calls. A node that is
// its own child is refused as well.
void Node::addChild(Node* child, int z, int tag) {
    if (!child || child == this || child->m_parent) return;
    insertChild(child, z);
    child->m_tag = tag;
    // The parent is set before onEnter, which climbs through it to mark the ancestors for travel.
    // Under a parent that is not running, the child enters later, together with that parent.
    child->setParent(this);
    if (m_running) child->onEnter();
}

// The child's place is found after its exit and cleanup, which may have
// changed the list.
void Node::detachChild(Node* child, bool cleanup) {
    // The exit or cleanup may drop other references to the child, which is still used below.
    Ref<Node> keep(child);
    // The parent pointer is still set during exit and cleanup, so overrides can reach the parent.
    if (m_running) child->onExit();
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    const long index = indexOfChild(child);
    // Negative when the exit or cleanup has already taken the child out of the list.
    if (index < 0) return;
    beforeChildrenChange();
    m_children.removeAt(static_cast<std::size_t>(index));
    // indexOfChild has just merged any waiting children, and taking one out leaves the rest in
    // order.
    m_sortedCount = m_children.count();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (child && child->m_parent == this) detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = childByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Each removal shrinks m_children, so the loop runs over a copy. removeChild checks the parent
    // again, which skips a child that an earlier one's exit has already detached.
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) removeChild(c.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->m_parent != this) return;
    long i = indexOfChild(child);
    if (i < 0) return;
    // removeAt gives up the list's reference, which may be the last one, before insertChild takes
    // a new one.
    Ref<Node> keep(child);
    beforeChildrenChange();
    m_children.removeAt(static_cast<std::size_t>(i));
    m_sortedCount = m_children.count();
    // The child gets a new arrival number and so goes behind its equals: with A, B, C all at 0,
    // reordering A to 0 gives B, C, A.
    insertChild(child, z);
    child->_setZOrder(z);
}

Node* Node::childByTag(int tag) const {
    // Untagged nodes all carry NO_TAG, so a search for it would return an arbitrary one of them.
    if (tag == NO_TAG) return nullptr;
    for (const Ref<Node>& c : sortedChildren())
        if (c->m_tag == tag) return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- properties

void Node::markIfShown() {
    if (canAddDirtyRectToDirector()) needTravel();
}

void Node::_setZOrder(int z) {
    m_z = z;
    if (canAddDirtyRectToDirector()) {
        // A new z leaves the box where it was, so the travel pass would see no change and add
        // nothing unless forced.
        m_dirtyForced = true;
        needTravel();
    }
}

void Node::setVisible(bool visible) {
    if (m_visible == visible) return;
    m_visible = visible;
    // Tests m_running alone, not canAddDirtyRectToDirector: when hiding, m_visible is already
    // false, yet the area the node covered must be redrawn. The force reaches the descendants
    // because they appear and vanish with it.
    if (m_running && partlyDraw()) {
        m_dirtyForced = true;
        _needTravel_up();
        _needTravel_down(true);
    }
}

void Node::setPosition(const Point& p) {
    m_position = p;
    m_transformDirty = true;
    markIfShown();
}

void Node::setAnchorPoint(const Point& p) {
    if (m_anchor == p) return;
    m_anchor = p;
    m_transformDirty = true;
    markIfShown();
}

void Node::setContentSize(const Size& s) {
    if (m_contentSize == s) return;
    m_contentSize = s;
    m_transformDirty = true;
    markIfShown();
}

void Node::setScale(float s) {
    m_scaleX = m_scaleY = s;
    m_transformDirty = true;
    markIfShown();
}

void Node::setScaleX(float s) {
    m_scaleX = s;
    m_transformDirty = true;
    markIfShown();
}

void Node::setScaleY(float s) {
    m_scaleY = s;
    m_transformDirty = true;
    markIfShown();
}

void Node::setRotation(float degrees) {
    m_rotation = degrees;
    m_transformDirty = true;
    markIfShown();
}

void Node::setSkewX(float degrees) {
    m_skewX = degrees;
    m_transformDirty = true;
    markIfShown();
}

void Node::setSkewY(float degrees) {
    m_skewY = degrees;
    m_transformDirty = true;
    markIfShown();
}

// ---------------------------------------------------------------- transforms

void Node::updateLocalTransform() const {
    const Size size = contentSize();
    const AffineTransform toAnchor =
        AffineTransform::make(1, 0, 0, 1, -m_anchor.x * size.width, -m_anchor.y * size.height);
    const AffineTransform scale = AffineTransform::make(m_scaleX, 0, 0, m_scaleY, 0, 0);
    const AffineTransform skew = AffineTransform::make(1, std::tan(m_skewY * DEG), std::tan(m_skewX * DEG), 1, 0, 0);
    // Negated because rotation is clockwise while the matrix turns counterclockwise with y up: 90
    // degrees takes (1, 0) to (0, -1).
    const float r = -m_rotation * DEG;
    const AffineTransform rotate = AffineTransform::make(std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0);
    const AffineTransform move = AffineTransform::make(1, 0, 0, 1, m_position.x, m_position.y);
    m_localTransform = move.after(rotate.after(skew.after(scale.after(toAnchor))));
    m_transformDirty = false;
}

// Composed anew on each call by climbing to the root; only the local transforms are cached, so the
// cost grows with depth.
AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().after(t);
    return t;
}

Rect Node::boundingBox() const {
    const Size s = contentSize();
    return nodeToParentTransform().apply(Rect(0, 0, s.width, s.height));
}

// ---------------------------------------------------------------- life cycle

void Node::onEnter() {
    // An onEnter of a child may add or remove siblings, so the loop holds its own references.
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->onEnter();
    m_running = true;
    scheduler().resumeTarget(this);
    runner().resumeTarget(this);
    if (m_visible && partlyDraw()) {
        // A node that comes back to its former place has an unchanged box and would otherwise not
        // be redrawn.
        m_dirtyForced = true;
        needTravel();
    }
}

void Node::onExit() {
    // Paused, not removed: a node taken out without cleanup picks its schedules and actions up
    // again at the next onEnter.
    scheduler().pauseTarget(this);
    runner().pauseTarget(this);
    m_running = false;
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    scheduler().unscheduleAll(this);
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->cleanup();
}

// ---------------------------------------------------------------- drawing

void Node::transform() {
    if (FrameRenderer* r = SceneContext::current().frameRenderer()) r->applyTransform(nodeToParentTransform());
}

void Node::visit() {
    if (!m_visible) return;
    SceneContext& context = SceneContext::current();
    if (Renderer* log = context.graphics(); log && log->drawLog().enabled())
        log->drawLog().add(DrawLog::Kind::VISIT, std::to_string(m_tag));
    FrameRenderer* r = context.frameRenderer();
    if (r) r->pushTransform(nodeToParentTransform());
    // Called for its side effect: the order is settled before the walk is registered, as a sort
    // after that would force a copy.
    sortedChildren();
    ChildWalk walk(this);  // a draw or a child's visit may change the tree
    // The children's memory is asked for before the walk: a large tree's
    // nodes are spread over the heap, and the walk would otherwise wait for
    // each of them in turn.
    for (const Ref<Node>& c : *walk.list) __builtin_prefetch(c.get());
    std::size_t i = 0;
    // With z values -2, -1, 0, 3 the first two are visited, then the node draws, then `i` carries
    // on with the last two. If the list switches to its copy, the entries keep their places and
    // `i` stays valid.
    for (; i < walk.list->count() && walk.list->at(i)->m_z < 0; ++i) walk.list->at(i)->visit();
    draw();
    for (; i < walk.list->count(); ++i) walk.list->at(i)->visit();
    if (r) r->popMatrix();
}

void Node::visitTop() {
    if (!m_topEnabled || !m_visible) return;
    FrameRenderer* r = SceneContext::current().frameRenderer();
    if (r) r->pushMatrix();
    transform();
    // Copies on every call, unlike visit; children that are not lifted return at once from their
    // own visitTop.
    RefVec<Node> snapshot = sortedChildren();
    std::size_t i = 0;
    for (; i < snapshot.count() && snapshot.at(i)->m_z < 0; ++i) snapshot.at(i)->visitTop();
    draw();
    for (; i < snapshot.count(); ++i) snapshot.at(i)->visitTop();
    if (r) r->popMatrix();
}

bool Node::canDraw() const {
    if (!partlyDraw()) return true;
    OffscreenTarget* target = OffscreenTarget::current();
    if (!target || !target->usingDirtyRect()) return true;
    // The cast is needed because the test may refresh a stale world box.
    return const_cast<Node*>(this)->isIntersectWithDirtyRectInDirector();
}

// ---------------------------------------------------------------- partial redraw

Rect Node::computeWorldBox() const {
    const Size s = contentSize();
    return nodeToWorldTransform().apply(Rect(0, 0, s.width, s.height));
}

Rect Node::worldBoundingBox() {
    if (m_worldBoxStale) {
        // Cleared first, so an override that asks for worldBoundingBox during the update gets the
        // stored box instead of recursing.
        m_worldBoxStale = false;
        updateWorldBoundingBox();
    }
    return m_worldBox;
}

bool Node::updateWorldBoundingBox() { return setWorldBoundingBox(computeWorldBox()); }

bool Node::updateTopWorldBoundingBox() { return setTopWorldBoundingBox(computeWorldBox()); }

bool Node::setWorldBoundingBox(const Rect& rect) {
    if (rect == m_worldBox) return false;
    // The area being left must be repainted; the new box is not added here but by
    // _addDirtyRectToDirector.
    if (partlyDraw()) addDirty(m_worldBox);
    m_worldBox = rect;
    return true;
}

bool Node::setTopWorldBoundingBox(const Rect& rect) {
    if (partlyDraw()) addDirty(m_topWorldBox);
    const bool changed = rect != m_topWorldBox;
    m_topWorldBox = rect;
    return changed;
}

bool Node::canAddDirtyRectToDirector() const { return partlyDraw() && m_running && m_visible; }

bool Node::isIntersectWithDirtyRectInDirector() {
    return SceneContext::current().isIntersectWithDirtyRect(worldBoundingBox());
}

void Node::travel() {
    if (!m_travelMark) return;
    // Cleared before the children travel, so a mark set meanwhile survives for the next pass. An
    // unmarked node cuts off its whole subtree, which is why marking also climbs to the ancestors.
    m_travelMark = false;
    _addDirtyRectToDirector();
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->travel();
}

void Node::_addDirtyRectToDirector() {
    if (!partlyDraw()) return;
    bool changed = false;
    if (m_worldBoxStale) {
        m_worldBoxStale = false;
        changed = updateWorldBoundingBox();
    }
    // By now m_worldBox is the new box. A node 10 wide moving from x 0 to 50 has dirtied 0 to 10
    // in setWorldBoundingBox and dirties 50 to 60 here. A forced box is added even for a hidden
    // node, so that its picture is erased.
    if (m_dirtyForced || (changed && m_running && m_visible)) {
        m_dirtyForced = false;
        addDirty(m_worldBox);
    }
}

void Node::travelTop() {
    if (!m_topEnabled || !m_topTravelMark) return;
    _addTopDirtyRectToDirector();
    RefVec<Node> snapshot = sortedChildren();
    for (const Ref<Node>& c : snapshot) c->travelTop();
    m_topTravelMark = false;
}

void Node::_addTopDirtyRectToDirector() {
    if (!partlyDraw()) return;
    // Adds the old top box, and the next line the new one, whether or not they differ.
    updateTopWorldBoundingBox();
    addDirty(m_topWorldBox);
}

void Node::needTravel() {
    needTravelTop();
    _needTravel_up();
    _needTravel_down(false);
}

void Node::_needTravel_up() {
    m_travelMark = true;
    m_worldBoxStale = true;
    // Stops at the first marked ancestor, relying on those above it being marked already.
    // Ancestors get no stale box, since this node's change does not move them.
    for (Node* p = m_parent; p && !p->m_travelMark; p = p->m_parent) p->m_travelMark = true;
}

void Node::_needTravel_down(bool force) {
    m_travelMark = true;
    m_worldBoxStale = true;
    if (force) m_dirtyForced = true;
    // Descendants' world boxes depend on this node's transform. The order does not matter here, so
    // the raw list is read without sorting.
    for (const Ref<Node>& c : m_children) c->_needTravel_down(force);
}

// Refreshes the subtree's boxes at once instead of in the travel pass; changed boxes add only
// their old rectangle.
void Node::_updateWorldBoundingBox_down() {
    m_travelMark = false;
    m_worldBoxStale = false;
    updateWorldBoundingBox();
    for (const Ref<Node>& c : m_children) c->_updateWorldBoundingBox_down();
}

void Node::needTravelTop() {
    if (!m_topEnabled) return;
    _needTravelTop_up();
    _needTravelTop_down();
}

void Node::_needTravelTop_up() {
    // Climbs to the root without stopping early, because travelTop turns back at the first
    // unmarked node.
    for (Node* n = this; n; n = n->m_parent) n->m_topTravelMark = true;
}

void Node::_needTravelTop_down() {
    m_topTravelMark = true;
    for (const Ref<Node>& c : m_children) c->_needTravelTop_down();
}

void Node::setEnableTop(bool on) {
    m_topEnabled = on;
    EnableTopParent(on);
    EnableTopChildren(on);
}

// visitTop and travelTop stop at a node that is not lifted, so a lifted node is reached only
// through lifted ancestors.
void Node::EnableTopParent(bool on) {
    for (Node* p = m_parent; p; p = p->m_parent) p->m_topEnabled = on;
}

void Node::EnableTopChildren(bool on) {
    for (const Ref<Node>& c : m_children) {
        c->m_topEnabled = on;
        c->EnableTopChildren(on);
    }
}

// ---------------------------------------------------------------- schedules

void Node::scheduleUpdateWithPriority(int priority) {
    // Calls update virtually, so a subclass's override runs. While the node is not running the
    // schedule starts paused, and onEnter resumes it.
    scheduler().scheduleUpdate(this, priority, !m_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::schedule(const std::string& name, std::function<void(float)> fn, float interval) {
    scheduler().schedule(this, name, std::move(fn), interval, !m_running);
}

void Node::unschedule(const std::string& name) { scheduler().unschedule(this, name); }

void Node::unscheduleAllSelectors() { scheduler().unscheduleAllSelectors(this); }

// Affects this node alone, not its children, and a later onEnter resumes what was paused here.
void Node::pauseSchedulerAndActions() {
    scheduler().pauseTarget(this);
    runner().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    scheduler().resumeTarget(this);
    runner().resumeTarget(this);
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    runner().addAction(action, this, !m_running);
    return action;
}

void Node::stopAllActions() { runner().removeAllActionsFromTarget(this); }

// Goes by the action alone, whereas stopActionByTag looks only among this node's actions.
void Node::stopAction(Action* action) { runner().removeAction(action); }

void Node::stopActionByTag(int tag) { runner().removeActionByTag(tag, this); }

Action* Node::actionByTag(int tag) const { return runner().findByTag(tag, this); }

std::size_t Node::runningActionCount() const { return runner().actionCount(this); }

}  // namespace eng
