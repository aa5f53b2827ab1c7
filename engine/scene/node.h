// The scene-graph node.
//
// A node holds its children (one reference each) ordered by z, equal z in
// arrival order; its parent is a plain back pointer. Entering the running
// scene (`onEnter`) enters the children first, then marks the node running
// and resumes its schedules and actions; `onExit` does the reverse. Schedules
// and actions made while the node is not running start paused. `cleanup`
// stops the actions and schedules of the node and its children; remove
// animated nodes with cleanup, since schedules and actions retain their node.
//
// `visit` draws the subtree: matrix push with this node's transform applied,
// the children below 0, `draw`, the other children, matrix pop. Without a renderer on the stage the
// visit still walks the tree. Main thread only.
#pragma once

#include <climits>
#include <functional>
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/object.h"
#include "engine/base/ref_vec.h"

namespace eng {

class Action;

class Node : public Object {
public:
    static constexpr int NO_TAG = -1;

    Node();
    ~Node() override;
    // A new autoreleased node.
    static Node* create();

    // --- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    // Adding a null child or one that already has a parent changes nothing.
    virtual void addChild(Node* child, int z, int tag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void reorderChild(Node* child, int z);
    // The first child with the tag, or null.
    Node* childByTag(int tag) const;
    Node* childAt(std::size_t index) const { return sortedChildren().at(index); }
    std::size_t childCount() const { return m_children.count(); }
    const RefVec<Node>& children() const { return sortedChildren(); }
    Node* parent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }

    // --- properties
    // The setters of place and shape mark the node for the travel pass while
    // partial redraw is on and the node is running and visible.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int zOrder() const { return m_z; }
    // Stores the z order and marks the node (forcing its box dirty).
    void _setZOrder(int z);
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible);
    const Point& position() const { return m_position; }
    void setPosition(const Point& p);
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& anchorPoint() const { return m_anchor; }
    void setAnchorPoint(const Point& p);
    // An override that sizes the node another way must call
    // markTransformDirty() when its size changes.
    virtual Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(const Size& s);
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    // The uniform scale; with different x and y scales, the x scale.
    float scale() const { return m_scaleX; }
    void setScale(float s);
    void setScaleX(float s);
    void setScaleY(float s);
    // Degrees, clockwise.
    float rotation() const { return m_rotation; }
    void setRotation(float degrees);
    float skewX() const { return m_skewX; }
    float skewY() const { return m_skewY; }
    void setSkewX(float degrees);
    void setSkewY(float degrees);
    bool isRunning() const { return m_running; }

    // --- transforms
    // Kept from the last call until a property it depends on changes.
    AffineTransform nodeToParentTransform() const {
        if (m_transformDirty) updateLocalTransform();
        return m_localTransform;
    }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    Point convertToNodeSpace(const Point& world) const { return worldToNodeTransform().apply(world); }
    Point convertToWorldSpace(const Point& local) const { return nodeToWorldTransform().apply(local); }
    // The content rectangle in the parent's space.
    Rect boundingBox() const;

    // --- life cycle
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();

    // --- drawing
    virtual void visit();
    // The top pass: only for a lifted, visible node; draws the lifted
    // subtree (and the node's own `draw`) again after the whole scene.
    virtual void visitTop();
    virtual void draw() {}
    // Whether drawing nodes may draw this frame; drawing nodes return from
    // `draw` at once when it is false. False only while partial redraw is on,
    // an offscreen target that keeps to the dirty rectangles is being drawn
    // into, and the node's world box meets none of them.
    virtual bool canDraw() const;
    // Applies this node's transform to the renderer's current matrix. Not
    // virtual: `visit` applies the same transform on its own fast path.
    void transform();

    // --- partial redraw
    // The node's box in world space, recomputed first when stale.
    virtual Rect worldBoundingBox();
    // Recomputes the world box from the content rectangle; true when it
    // changed.
    virtual bool updateWorldBoundingBox();
    virtual bool updateTopWorldBoundingBox();
    // Partial redraw on, and the node running and visible.
    virtual bool canAddDirtyRectToDirector() const;
    virtual bool isIntersectWithDirtyRectInDirector();
    // The travel pass: only for a marked node, which adds its box when it
    // changed (or is forced), then travels its children.
    virtual void travel();
    virtual void travelTop();
    virtual void _addDirtyRectToDirector();
    virtual void _addTopDirtyRectToDirector();
    // Marks the node (and, when lifted, its top boxes) for the travel pass.
    virtual void needTravel();
    virtual void _needTravel_up();
    virtual void _needTravel_down(bool force);
    virtual void _updateWorldBoundingBox_down();
    virtual void needTravelTop();
    virtual void _needTravelTop_up();
    virtual void _needTravelTop_down();
    // With partial redraw on, a changed box adds the old one as a dirty
    // rectangle. True when it changed.
    bool setWorldBoundingBox(const Rect& rect);
    // Always adds the old top box; stores the new one.
    bool setTopWorldBoundingBox(const Rect& rect);
    // Lifts (or drops) the node, its ancestors and its descendants.
    void setEnableTop(bool on);
    void EnableTopParent(bool on);
    void EnableTopChildren(bool on);
    bool isTopEnabled() const { return m_topEnabled; }
    bool travelMarked() const { return m_travelMark; }
    // For a node whose travel pass stops at itself (a clipped list).
    void clearTravelMark() { m_travelMark = false; }
    bool topTravelMarked() const { return m_topTravelMark; }
    bool dirtyForced() const { return m_dirtyForced; }
    void setDirtyForced(bool on) { m_dirtyForced = on; }
    bool worldBoxStale() const { return m_worldBoxStale; }
    const Rect& storedWorldBox() const { return m_worldBox; }

    // --- per-frame update and selectors (on the stage's scheduler)
    virtual void update(float /*dt*/) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(const std::string& name, std::function<void(float)> fn, float interval = 0);
    void unschedule(const std::string& name);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions (on the stage's action runner)
    // Runs `action` on this node; returns it (null for null).
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* actionByTag(int tag) const;
    std::size_t runningActionCount() const;

protected:
    // Adds the child last in arrival; m_children is put in (z, arrival) order
    // before anyone reads it (see sortedChildren).
    void insertChild(Node* child, int z);
    long indexOfChild(const Node* child) const;
    // The children in (z, arrival) order. Children that arrived out of
    // order wait at the end of m_children and are merged in here at once, so
    // building a node of many children costs one sort, not a shift each.
    const RefVec<Node>& sortedChildren() const {
        if (m_sortedCount != m_children.count()) sortChildren();
        return m_children;
    }
    void detachChild(Node* child, bool cleanup);
    // For subclasses that write the transform's members directly.
    void markTransformDirty() { m_transformDirty = true; }
    // Called before m_children changes: a visit walking the list switches to
    // a copy of it as it was, so the change cannot pull a child from under it.
    void beforeChildrenChange();

    // What a visit reads first, together at the front. Read it through
    // sortedChildren() wherever the order matters.
    mutable RefVec<Node> m_children;
    int m_z = 0;
    bool m_visible = true;
    bool m_running = false;

private:
    friend struct ChildWalk;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_localTransform;
    // The innermost visit walking m_children, or null.
    struct ChildWalk* m_walk = nullptr;
    // How many of m_children, from the front, are in (z, arrival) order.
    mutable std::size_t m_sortedCount = 0;
    void sortChildren() const;

protected:
    Node* m_parent = nullptr;
    int m_tag = NO_TAG;
    unsigned long m_arrival = 0;
    Point m_position;
    Point m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    float m_skewX = 0, m_skewY = 0;

    // Partial redraw.
    mutable Rect m_worldBox;
    mutable bool m_worldBoxStale = false;
    Rect m_topWorldBox;
    bool m_dirtyForced = false;
    bool m_travelMark = false;
    bool m_topEnabled = false;
    bool m_topTravelMark = false;

private:
    Rect computeWorldBox() const;
    void updateLocalTransform() const;
    void markIfShown();
};

}  // namespace eng
