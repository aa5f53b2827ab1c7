// A window on the recording backend whose widget handlers reach the
// engine's real touch router (as the game's wiring relays them), a Lua
// interpreter whose every text run is recorded, and images written into the
// scratch resource folder.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/touch_router.h"
#include "engine/script/lua_runtime.h"
#include "engine/testing/frame_pump.h"
#include "engine/testing/input_injector.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/ui/windows/ui_fixture.h"

namespace uitest {

// Bridges one widget into the router by passing each touch phase on with its location unchanged.
// The widget pointer is borrowed, so the relay has to leave the router before the widget is
// destroyed; the remove hook in WidgetWindow sees to that.
class RelayTouch : public eng::TouchHandler {
public:
    // The exclusive level is read once, when the widget is registered.
    explicit RelayTouch(CUITouchTarget* w) : m_w(w) { setExclusiveLevel(w->TouchExclusiveLevel()); }
    bool touchBegan(eng::Touch& t) override { return m_w->ccTouchBegan(t.location); }
    void touchMoved(eng::Touch& t) override { m_w->ccTouchMoved(t.location); }
    void touchEnded(eng::Touch& t) override { m_w->ccTouchEnded(t.location); }
    void touchCancelled(eng::Touch& t) override { m_w->ccTouchCancelled(t.location); }

private:
    CUITouchTarget* m_w;
};

class WidgetWindow {
public:
    using Log = std::vector<std::string>;

    // The order matters: the stage must run before the router can be reached, and both touch hooks
    // must be in place before any widget registers. Returns false, with nothing else set up, if
    // the stage can't start.
    bool start(std::unique_ptr<eng::GlApi> gl = std::make_unique<eng::RecordingGl>(256, 128)) {
        if (!m_stage.start(std::move(gl))) return false;
        m_stage.rig().attachView();
        eng::ScriptEngineSlot::set(eng::LuaRuntime::create({}));
        eng::LuaRuntime::setCallObserver([this](const std::string& what, const std::vector<std::string>&, bool isText) {
            if (isText) log.push_back(what);
        });
        // The router gets a raw pointer while m_relays keeps ownership. Moving the unique_ptr into
        // the map leaves the handler at the same address, so the router's pointer stays valid.
        CUINode::touchHooks().add = [this](CUINode* n, int priority, bool swallows) {
            auto* w = dynamic_cast<CUITouchTarget*>(n);
            if (!w) return;
            auto h = std::make_unique<RelayTouch>(w);
            router().addTargeted(h.get(), priority, swallows);
            m_relays[n] = std::move(h);
        };
        // The router lets go of the handler first, because erasing the map entry destroys it. A
        // node that was never registered is ignored.
        CUINode::touchHooks().remove = [this](CUINode* n) {
            auto it = m_relays.find(n);
            if (it == m_relays.end()) return;
            router().remove(it->second.get());
            m_relays.erase(it);
        };
        window = CUIInterface::create();
        window->SetDesignSize(eng::Size(256, 128));
        m_stage.scene()->addChild(window);
        return true;
    }
    // The observer writes to log through this, so it is cleared first. The children go while
    // m_relays and the router still exist, since their removal can call the remove hook. The scene
    // is null-checked for a stage that never started.
    ~WidgetWindow() {
        eng::LuaRuntime::setCallObserver({});
        if (m_stage.scene()) m_stage.scene()->removeAllChildren(true);
        eng::ReleasePool::drainCurrent();
        m_relays.clear();
    }
    eng::TouchRouter& router() { return m_stage.rig().stage().inputEntry().touches(); }
    eng::testing::FramePump pump() { return eng::testing::FramePump(m_stage.rig().engine()); }
    // Each call makes a new injector, so the phases of one gesture are tied together by the touch
    // id 1 alone.
    eng::testing::TouchInjector touches() { return eng::testing::TouchInjector(m_stage.rig().engine()); }
    // GL points: the view is 128 pixels high, y down.
    bool begin(float x, float y) { return touches().begin(1, x, 128 - y); }
    void move(float x, float y) { touches().move(1, x, 128 - y); }
    void end(float x, float y) { touches().end(1, x, 128 - y); }
    void cancel(float x, float y) { touches().cancel(1, x, 128 - y); }

    // A w x h image of vertical stripes, each `stripe` pixels wide, in
    // alternating colours a and b.
    void stripes(const std::string& name, int w, int h, int stripe, unsigned a, unsigned b) {
        eng::Ref<eng::Image> img = rtest::solidImage(w, h, a);
        unsigned char* p = img->mutableData();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Even stripes keep the fill colour a. With stripe 10, x 0 to 9 stay a and x 10 to
                // 19 become b.
                if ((x / stripe) % 2 == 0) continue;
                unsigned char* px = p + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x) * 4;
                // The highest byte goes first: 0x00FF00FF is stored as 00, FF, 00, FF.
                for (int k = 0; k < 4; ++k) px[k] = static_cast<unsigned char>(b >> (24 - 8 * k));
            }
        img->saveToFile(m_stage.dir() + name);
    }
    // A stripe as wide as the image puts every x in stripe 0, so the result is one solid colour.
    void image(const std::string& name, int w, int h, unsigned rgba) { stripes(name, w, h, w, rgba, rgba); }

    // A widget of `type` built from a record as the window builds it.
    template <class W>
    W* widget(int type, const eng::Rect& rect, bool deferred, void (*fill)(CUIBaseData*) = nullptr,
              const std::string& name = "") {
        CUIBaseData* rec = CUIDataCache::CreateUIDataByType(type);
        rec->rect = rect;
        rec->name = name.empty() ? "w" + std::to_string(++m_count) : name;
        // Runs after the rectangle and name are set, so the callback may override them.
        if (fill) fill(rec);
        // The cast is unchecked: W must be the class that the manager creates for this type.
        auto* w = static_cast<W*>(CUIInterfaceManager::sharedManager()->CreateUINodeWithUIData(type));
        // Has to come before InitData and CreateNode, so that the whole build runs in the chosen
        // mode.
        w->setDelayUpdateEnabled(deferred);
        window->AddUINode(w, -1);
        w->InitData(rec);
        w->CreateNode();
        w->UpdateRelativePos();
        w->UpdateRelativeSize();
        w->InitNode(true);
        return w;
    }

    UIStage& stage() { return m_stage; }
    CUIInterface* window = nullptr;
    Log log;

private:
    UIStage m_stage;
    std::unordered_map<CUINode*, std::unique_ptr<RelayTouch>> m_relays;
    int m_count = 0;
};

}  // namespace uitest
