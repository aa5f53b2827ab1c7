/*
 * Gives scripts the clock, version, network-resend and window services, and starts the stock
 * animations of widgets and lists. Plain queries read the current engine or a shared manager and
 * push the answer, with a fallback value or no result when no engine is running. The animations
 * share two workers, fadeWidget and moveListItems, which the small entry functions call with a
 * mode. Both workers first put the widget or items into a known place, then start relative moves
 * from there, and finally tell the window manager how long to hold back the freeing of unused
 * windows.
 */
#include "script/system_functions.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "core/base/game_device_config.h"
#include "engine/base/diagnostics.h"
#include "engine/loop/clock.h"
#include "engine/scene/action/action.h"
#include "engine/scene/action/ease.h"
#include "engine/scene/scene.h"
#include "engine/script/binding.h"
#include "engine/script/lua_api.h"
#include "engine/stage/engine.h"
#include "engine/stage/stage.h"
#include "net/network_manager.h"
#include "script/script_text.h"
#include "ui/ui_window_manager.h"
#include "ui/interface/ui_interface.h"
#include "ui/widgets/ui_list.h"
#include "ui/widgets/ui_node.h"

namespace script {

namespace {

using eng::ScriptCall;
using eng::ScriptFn;

const char* const kGlobal = "CGlobalScriptFunction";

CUIWindowManager* windows() { return CUIWindowManager::SharedManager(); }

int IsDebugModel(ScriptCall& c) {
    c.pushBool(false);
    return 1;
}

int IsResUpdataEnable(ScriptCall& c) {
    c.pushBool(true);
    return 1;
}

int GetGameRunTime(ScriptCall& c) {
    eng::Engine* e = eng::Engine::current();
    // Without a running engine the run time is 0, so scripts still get a number.
    c.pushInt(e ? e->stage().getTotalRunTime() : 0);
    return 1;
}

// The local calendar time of a count of seconds since 1970, or of now.
int GetLocalTime(ScriptCall& c) {
    std::time_t t = 0;
    // The exact type is tested, so a numeric string such as "60" does not count as a time and the
    // current time is used, as it is for nil. The signature "T" does not mention this argument.
    if (lua_type(c.state(), 2) == LUA_TNUMBER) {
        t = static_cast<std::time_t>(static_cast<long long>(c.number(2)));
    } else {
        eng::Engine* e = eng::Engine::current();
        t = static_cast<std::time_t>(e ? e->clock().epochSeconds() : std::time(nullptr));
    }
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    // The C calendar counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 is
    // pushed as 2000 and 1. The other fields go out unchanged. If the conversion above fails, the
    // script gets no values at all.
    c.pushInt(tm.tm_year + 1900);
    c.pushInt(tm.tm_mon + 1);
    c.pushInt(tm.tm_mday);
    c.pushInt(tm.tm_hour);
    c.pushInt(tm.tm_min);
    c.pushInt(tm.tm_sec);
    return 6;
}

int gettimeofday(ScriptCall& c) {
    eng::Engine* e = eng::Engine::current();
    // With no engine the system clock is read directly. Seconds and microseconds are pushed as two
    // separate numbers, so the script has to combine them itself.
    const eng::WallTime now = e ? e->clock().wall() : eng::SystemClock().wall();
    c.pushNumber(static_cast<double>(now.seconds));
    c.pushNumber(static_cast<double>(now.micros));
    return 2;
}

int GameQuit(ScriptCall&) {
    if (eng::Engine* e = eng::Engine::current()) e->stage().end();
    return 0;
}

int SetDisconnectPromptShow(ScriptCall& c) {
    CNetworkManager::SharedManager()->SetDisconnectPromptShow(c.i32(2));
    return 0;
}

// Shows only for the boolean true: scripts pass 1 or nothing to keep a box
// they built for debugging from reaching players.
int ShowMessageBox(ScriptCall& c) {
    std::string text, title;
    // Both texts are required: a nil title suppresses the box just as a nil text does.
    if (!utf8FromScript(c, 2, text) || !utf8FromScript(c, 3, title)) return 0;
    lua_State* L = c.state();
    if (lua_isboolean(L, 4) && lua_toboolean(L, 4)) eng::messageBox(text, title);
    return 0;
}

int GetClientVer(ScriptCall& c) {
    // Scripts receive eight values, the four numbers and then the same four as two-digit
    // lower-case hex texts: 1, 0, 6, 0, "01", "00", "06", "00". A part of 10 would read "0a" in
    // the second half.
    static const int kVersion[4] = {1, 0, 6, 0};
    for (int v : kVersion) c.pushInt(v);
    for (int v : kVersion) {
        char text[8];
        std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(v));
        c.pushText(text);
    }
    return 8;
}

// A bit outside 0 to 31, negative ones included, is never set.
int GetInt32Bit(ScriptCall& c) {
    // Taken modulo 2^32 as the unsigned value it names (2^31 has bit 31).
    const double d = c.number(2);
    // Converting a double outside the range of long long is undefined, so such values count as 0,
    // and NaN does too because it fails both comparisons. Going through long long gives the wrap:
    // -1 has all 32 bits set, and 2^32 + 5 becomes 5, with bits 0 and 2 set.
    const unsigned value = d > -9.2e18 && d < 9.2e18 ? static_cast<unsigned>(static_cast<long long>(d)) : 0u;
    const int bit = c.i32(3);
    // The range of the bit is tested before the shift, because shifting a 32-bit value by a
    // negative count or by 32 and more is undefined.
    c.pushInt(bit >= 0 && bit < 32 && ((value >> bit) & 1u) ? 1 : 0);
    return 1;
}

int IsNeedResendMsg(ScriptCall& c) {
    c.pushBool(CNetworkManager::SharedManager()->IsNeedResendMsg());
    return 1;
}

int ResendMsgCache(ScriptCall&) {
    CNetworkManager::SharedManager()->ResendMsgCache();
    return 0;
}

int GetResendCount(ScriptCall& c) {
    c.pushInt(CNetworkManager::SharedManager()->GetResendCount());
    return 1;
}

int GetUIRootLayer(ScriptCall& c) {
    // The layer is passed as its eng::Object base. The functions here that receive an object cast
    // the raw pointer to eng::Object first and then down to the widget class, so both sides must
    // agree on that base address.
    c.pushObject(static_cast<eng::Object*>(windows()->GetUIRootLayer()), eng::usertype::kLayer);
    return 1;
}

int SetFreeUnusedUIInterval(ScriptCall& c) {
    windows()->SetFreeUnusedUIInterval(c.f32(2));
    return 0;
}

int ReleaseUnusedRes(ScriptCall&) {
    windows()->dropUnusedCaches();
    return 0;
}

// The stock slides of a widget. Directions: 0 from or to the right by a
// window width, 1 by the widget's width to the left, 2 from or to above by a
// window height, 3 by the widget's height below, 4 a scale. P is the
// widget's layout position (where it rests), not where it is now. The
// action runner holds the widget until its slide ends.
enum class Fade { IN, OUT };

int fadeWidget(ScriptCall& c, Fade fade) {
    auto* node = static_cast<CUINode*>(static_cast<eng::Object*>(c.object(2)));
    eng::Engine* e = eng::Engine::current();
    if (!node || !e) return 0;
    const int direction = c.i32(3);
    // Turns away unknown directions before the widget is touched, and keeps the index within the
    // four-entry arrays below.
    if (direction < 0 || direction > 4) return 0;
    // Without a fourth argument the slide lasts 0.2 seconds.
    const double duration = c.given(4) ? c.number(4) : 0.2;
    const eng::Size window = e->stage().windowSize();
    const eng::Point p = node->GetLayoutRect().origin;
    const eng::Size size = node->GetLayoutRect().size;
    eng::TimedAction* action = nullptr;
    if (direction == 4) {
        // The scale slide grows from 0.7 to 1 on the way in and shrinks from 1 to 0 on the way
        // out. It leaves position and opacity alone.
        node->setScale(fade == Fade::IN ? 0.7f : 1.0f);
        action = eng::ScaleToAction::create(static_cast<float>(duration), fade == Fade::IN ? 1.0f : 0.0f);
    } else if (fade == Fade::IN) {
        // Each start plus its delta gives p. With a window 960 wide, a widget 200 wide and p.x at
        // 100, direction 0 starts at 1060 and moves by -960, and direction 1 starts at -100 and
        // moves by 200; both end at 100. A change to one array needs the matching change in the
        // other.
        const eng::Point starts[4] = {
            {p.x + window.width, p.y}, {p.x - size.width, p.y}, {p.x, p.y + window.height}, {p.x, p.y - size.height}};
        const eng::Point deltas[4] = {{-window.width, 0}, {size.width, 0}, {0, -window.height}, {0, size.height}};
        node->setOpacity(0);
        node->setPosition(starts[direction]);
        action = eng::SpawnAction::create(
            {eng::EaseSineOut::create(eng::MoveByAction::create(static_cast<float>(duration), deltas[direction])),
             eng::FadeInAction::create(static_cast<float>(duration))});
    } else {
        // The distance out also includes the resting position, so it is not the mirror of the way
        // in: with a window 960 wide and p.x at 100, direction 0 moves by 1060 and ends at 1160.
        const eng::Point deltas[4] = {
            {window.width + p.x, 0}, {p.x - size.width, 0}, {0, window.height + p.y}, {0, p.y - size.height}};
        // Opacity and position are reset first because the move is relative: starting from a place
        // left by an unfinished slide would shift the end point as well.
        node->setOpacity(255);
        node->setPosition(p);
        action = eng::SpawnAction::create(
            {eng::EaseExponentialIn::create(eng::MoveByAction::create(static_cast<float>(duration), deltas[direction])),
             eng::FadeOutAction::create(static_cast<float>(duration))});
    }
    node->runAction(action);
    // Holds back the freeing of unused windows for the length of the slide. The same duration is
    // returned, so a script can time its next step; the early exits above return nothing instead.
    windows()->setFreeUnusedSuspendTime(static_cast<float>(duration));
    c.pushNumber(duration);
    return 1;
}

int UINodeFadeIn(ScriptCall& c) { return fadeWidget(c, Fade::IN); }
int UINodeFadeOut(ScriptCall& c) { return fadeWidget(c, Fade::OUT); }

// The list animations. Each stops the list's coasting, lays its items out
// again and then starts an action on every visible item at once. The result
// is set by every item handled and, once one was, becomes the window
// manager's suspend time for freeing unused windows.
enum class ListMove { FADE_IN, FADE_OUT, SHIFT_IN, SHIFT_OUT };

// Without an engine the width is 0, and the offsets computed from it become 0 too.
float engineWidth() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->stage().windowSize().width : 0.0f;
}

// Moves the item from under its parent to under its grandparent without
// moving it on the screen; false when it has no grandparent.
bool liftToGrandparent(eng::Node* item) {
    eng::Node* parent = item->parent();
    eng::Node* grand = parent ? parent->parent() : nullptr;
    if (!grand) return false;
    // Removing the item from its parent may drop the last reference to it, so this one keeps it
    // alive until the grandparent has taken it. The world position is worked out before the
    // removal, while the item still sits in the old parent's space.
    eng::Ref<eng::Node> hold(item);
    const eng::Point world = parent->convertToWorldSpace(item->position());
    parent->removeChild(item, false);
    grand->addChild(item);
    item->setPosition(grand->convertToNodeSpace(world));
    return true;
}

int moveListItems(ScriptCall& c, ListMove move) {
    auto* list = static_cast<CUIList*>(static_cast<eng::Object*>(c.object(2)));
    if (!list) return 0;
    const float width = engineWidth();
    // Not truncated: half a window's width is a valid direction.
    const float d = move == ListMove::SHIFT_IN || move == ListMove::SHIFT_OUT ? c.f32(3) : 0.0f;
    list->StopInertiaMove();
    list->UpdateAllItemPos(-1);
    int first = -1, count = 0;
    // Fills in the first visible index and the number of visible items. This has to follow the new
    // layout above, since the positions read in the loop are taken as the items' resting places.
    list->GetItemIndexInRegion(first, count);
    const int total = list->GetItemNum(-1);
    float result = 0;
    bool handled = false;
    for (int i = 0; i < count && i < total; ++i) {
        CUIInterface* item = list->GetItem(first + i, -1);
        if (!item) continue;
        const eng::Point p = item->position();
        // Later items take longer, which staggers the two fades: item 0 needs 0.1 seconds, item 1
        // 0.15 and item 4 0.3. The last item handled has the longest time, and that is the result.
        // The shifts use a fixed 0.2 instead.
        const float t = 0.05f * static_cast<float>(i) + 0.1f;
        switch (move) {
            case ListMove::FADE_IN:
                // The item is put one window width to the right and moves back by the same amount,
                // ending at p.
                item->setPosition(eng::Point(p.x + width, p.y));
                item->runAction(eng::EaseSineOut::create(eng::MoveByAction::create(t, eng::Point(-width, 0))));
                result = t;
                break;
            case ListMove::FADE_OUT:
                // Leaves from the current place and travels two window widths to the right.
                // Despite the mode's name, opacity is not changed.
                item->runAction(eng::EaseSineIn::create(eng::MoveByAction::create(t, eng::Point(2 * width, 0))));
                result = t;
                break;
            case ListMove::SHIFT_IN:
                // d is a fraction of the window width and its sign chooses the side: 0.5 with a
                // width of 960 starts the item 480 to the right, and -0.5 starts it 480 to the
                // left. The move undoes the offset, so the item ends at p.
                item->setPosition(eng::Point(p.x + d * width, p.y));
                item->runAction(eng::SequenceAction::create(
                    {eng::DelayAction::create(0),
                     eng::EaseSineOut::create(eng::MoveByAction::create(0.2f, eng::Point(-d * width, 0)))}));
                result = 0.2f;
                break;
            case ListMove::SHIFT_OUT:
                // An item that cannot be lifted is skipped before it counts as handled, so when
                // none can be lifted no suspend time is set.
                if (!liftToGrandparent(item)) continue;
                item->runAction(eng::SequenceAction::create(
                    {eng::DelayAction::create(0),
                     eng::EaseSineOut::create(eng::MoveByAction::create(0.2f, eng::Point(-d * width, 0)))}));
                // Runs beside the move and removes the item once the same 0.2 seconds have passed.
                // The parent is looked up at that moment, because by then the item hangs under the
                // grandparent or may have no parent at all.
                item->runAction(eng::SequenceAction::create(
                    {eng::DelayAction::create(0.2f), eng::CallAction::create([](eng::Node* n) {
                         if (eng::Node* holder = n->parent()) holder->removeChild(n, true);
                     })}));
                result = 0.2f;
                break;
        }
        handled = true;
    }
    // When no item was handled, the suspend time set by an earlier animation stays in force.
    if (handled) windows()->setFreeUnusedSuspendTime(result);
    // Kept as the scripts know it: the shift out always answers 0.
    c.pushNumber(move == ListMove::SHIFT_OUT ? 0.0 : result);
    return 1;
}

int UIListFadeIn(ScriptCall& c) { return moveListItems(c, ListMove::FADE_IN); }
int UIListFadeOut(ScriptCall& c) { return moveListItems(c, ListMove::FADE_OUT); }
int UIListShiftIn(ScriptCall& c) { return moveListItems(c, ListMove::SHIFT_IN); }
int UIListShiftOut(ScriptCall& c) { return moveListItems(c, ListMove::SHIFT_OUT); }

float contentScale() {
    eng::Engine* e = eng::Engine::current();
    return e ? e->stage().contentScale() : 1.0f;
}

float rootScale() {
    eng::Layer* root = windows()->GetUIRootLayer();
    return root ? root->scale() : 1.0f;
}

int GetContentScaleFactor(ScriptCall& c) {
    c.pushNumber(contentScale());
    return 1;
}

int GetUIScaleFactor(ScriptCall& c) {
    const float k = contentScale();
    // A content scale of exactly 2 is returned as it is; for every other value the answer is the
    // root layer's scale, or 1 when there is no root layer.
    c.pushNumber(k == 2.0f ? k : rootScale());
    return 1;
}

// Bars show wherever the design area does not reach the window's edges.
int NeedShowBlackCurtain(ScriptCall& c) {
    float x = 0, y = 0, scale = 1;
    CGameDeviceConfig::GetUIWindowRect(x, y, scale);
    // The small threshold treats rounding noise as zero. One offset above it is enough to answer
    // true, while negative offsets count as no bars.
    c.pushBool(!(x < 0.00001f && y < 0.00001f));
    return 1;
}

// The widget's centre on the screen (origin top left) and its scaled size.
int GetUINodeScreenRect(ScriptCall& c) {
    auto* node = static_cast<CUINode*>(static_cast<eng::Object*>(c.object(2)));
    eng::Engine* e = eng::Engine::current();
    if (!node || !e) return 0;
    const eng::Size size = node->GetLayoutRect().size;
    const float s = rootScale();
    // The centre is found in the widget's own space, then taken to world space and on to screen
    // coordinates. The size is multiplied by the root layer's scale only: 200 by 100 at a scale of
    // 1.5 gives 300 by 150.
    const eng::Point centre =
        e->stage().convertToUI(node->convertToWorldSpace(eng::Point(size.width * 0.5f, size.height * 0.5f)));
    c.pushNumber(centre.x);
    c.pushNumber(centre.y);
    c.pushNumber(size.width * s);
    c.pushNumber(size.height * s);
    return 4;
}

}  // namespace

const std::vector<ScriptFn>& systemFunctions() {
    // GetLocalTime and ShowMessageBox each read one argument beyond their signature and test its
    // type themselves. The "?n" of the two widget slides is the duration that falls back to 0.2.
    static const std::vector<ScriptFn> fns = {
        {"Global", "IsDebugModel", kGlobal, "IsDebugModel", "T", IsDebugModel},
        {"Global", "IsResUpdataEnable", kGlobal, "IsResUpdataEnable", "T", IsResUpdataEnable},
        {"Global", "GetGameRunTime", kGlobal, "GetGameRunTime", "T", GetGameRunTime},
        {"Global", "GetLocalTime", kGlobal, "GetLocalTime", "T", GetLocalTime},
        {"Global", "gettimeofday", kGlobal, "gettimeofday", "T", gettimeofday},
        {"Global", "GameQuit", kGlobal, "GameQuit", "T", GameQuit},
        {"Global", "SetDisconnectPromptShow", kGlobal, "SetDisconnectPromptShow", "Tn", SetDisconnectPromptShow},
        {"Global", "ShowMessageBox", kGlobal, "ShowMessageBox", "Tss", ShowMessageBox},
        {"Global", "GetClientVer", kGlobal, "GetClientVer", "T", GetClientVer},
        {"Global", "GetInt32Bit", kGlobal, "GetInt32Bit", "Tnn", GetInt32Bit},
        {"Global", "IsNeedResendMsg", kGlobal, "IsNeedResendMsg", "T", IsNeedResendMsg},
        {"Global", "ResendMsgCache", kGlobal, "ResendMsgCache", "T", ResendMsgCache},
        {"Global", "GetResendCount", kGlobal, "GetResendCount", "T", GetResendCount},
        {"Global", "GetUIRootLayer", kGlobal, "GetUIRootLayer", "T", GetUIRootLayer},
        {"Global", "SetFreeUnusedUIInterval", kGlobal, "SetFreeUnusedUIInterval", "Tn", SetFreeUnusedUIInterval},
        {"Global", "UINodeFadeIn", kGlobal, "UINodeFadeIn", "Tu(CUINode)n?n", UINodeFadeIn},
        {"Global", "UINodeFadeOut", kGlobal, "UINodeFadeOut", "Tu(CUINode)n?n", UINodeFadeOut},
        {"Global", "UIListFadeIn", kGlobal, "UIListFadeIn", "Tu(CUIList)", UIListFadeIn},
        {"Global", "UIListFadeOut", kGlobal, "UIListFadeOut", "Tu(CUIList)", UIListFadeOut},
        {"Global", "UIListShiftIn", kGlobal, "UIListShiftIn", "Tu(CUIList)n", UIListShiftIn},
        {"Global", "UIListShiftOut", kGlobal, "UIListShiftOut", "Tu(CUIList)n", UIListShiftOut},
        {"Global", "ReleaseUnusedRes", kGlobal, "ReleaseUnusedRes", "T", ReleaseUnusedRes},
        {"Global", "GetContentScaleFactor", kGlobal, "GetContentScaleFactor", "T", GetContentScaleFactor},
        {"Global", "GetUIScaleFactor", kGlobal, "GetUIScaleFactor", "T", GetUIScaleFactor},
        {"Global", "NeedShowBlackCurtain", kGlobal, "NeedShowBlackCurtain", "T", NeedShowBlackCurtain},
        {"Global", "GetUINodeScreenRect", kGlobal, "GetUINodeScreenRect", "Tu(CUINode)", GetUINodeScreenRect},
    };
    return fns;
}

}  // namespace script
