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
// `visit` draws the subtree: matrix push, `transform`, the children below 0,
// `draw`, the other children, matrix pop. Without a renderer on the stage the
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
    Node* childAt(std::size_t index) const { return m_children.at(index); }
    std::size_t childCount() const { return m_children.count(); }
    const RefVec<Node>& children() const { return m_children; }
    Node* parent() const { return m_parent; }
    virtual void setParent(Node* parent) { m_parent = parent; }

    // --- properties
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int zOrder() const { return m_z; }
    bool isVisible() const { return m_visible; }
    virtual void setVisible(bool visible) { m_visible = visible; }
    const Point& position() const { return m_position; }
    void setPosition(const Point& p) {
        m_position = p;
        m_transformDirty = true;
    }
    void setPosition(float x, float y) { setPosition(Point(x, y)); }
    const Point& anchorPoint() const { return m_anchor; }
    void setAnchorPoint(const Point& p) {
        m_anchor = p;
        m_transformDirty = true;
    }
    // An override that sizes the node another way must call
    // markTransformDirty() when its size changes.
    virtual Size contentSize() const { return m_contentSize; }
    virtual void setContentSize(const Size& s) {
        m_contentSize = s;
        m_transformDirty = true;
    }
    float scaleX() const { return m_scaleX; }
    float scaleY() const { return m_scaleY; }
    // The uniform scale; with different x and y scales, the x scale.
    float scale() const { return m_scaleX; }
    void setScale(float s) {
        m_scaleX = m_scaleY = s;
        m_transformDirty = true;
    }
    void setScaleX(float s) {
        m_scaleX = s;
        m_transformDirty = true;
    }
    void setScaleY(float s) {
        m_scaleY = s;
        m_transformDirty = true;
    }
    // Degrees, clockwise.
    float rotation() const { return m_rotation; }
    void setRotation(float degrees) {
        m_rotation = degrees;
        m_transformDirty = true;
    }
    float skewX() const { return m_skewX; }
    float skewY() const { return m_skewY; }
    void setSkewX(float degrees) {
        m_skewX = degrees;
        m_transformDirty = true;
    }
    void setSkewY(float degrees) {
        m_skewY = degrees;
        m_transformDirty = true;
    }
    bool isRunning() const { return m_running; }

    // --- transforms
    // Kept from the last call until a property it depends on changes.
    AffineTransform nodeToParentTransform() const;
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
    virtual void draw() {}
    // Whether drawing nodes may draw this frame; drawing nodes return from
    // `draw` at once when it is false. Always true until partial redraw
    // narrows it.
    virtual bool canDraw() const { return true; }
    // Applies this node's transform to the renderer's current matrix.
    virtual void transform();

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
    // Keeps m_children ordered by (z, arrival).
    void insertChild(Node* child, int z);
    void detachChild(Node* child, long index, bool cleanup);
    // For subclasses that write the transform's members directly.
    void markTransformDirty() { m_transformDirty = true; }
    // Called before m_children changes: a visit walking the list switches to
    // a copy of it as it was, so the change cannot pull a child from under it.
    void beforeChildrenChange();

    // What a visit reads first, together at the front.
    RefVec<Node> m_children;
    int m_z = 0;
    bool m_visible = true;
    bool m_running = false;

private:
    friend struct ChildWalk;
    mutable bool m_transformDirty = true;
    mutable AffineTransform m_localTransform;
    // The innermost visit walking m_children, or null.
    struct ChildWalk* m_walk = nullptr;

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
};

}  // namespace eng
