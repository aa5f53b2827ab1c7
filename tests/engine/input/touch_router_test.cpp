/*
 * Checks how TouchRouter picks the handlers for a touch, and how InputEntry filters and converts
 * raw touches before passing them on. Probe handlers write to a shared log, and tests compare it
 * with the expected sequence. A targeted handler that claims a touch at BEGAN gets its later
 * phases, and may swallow it so that handlers further back see nothing. Lower priorities are asked
 * first. Several tests change the registrations from inside a callback, where the running dispatch
 * must neither call a removed handler nor start calling a new one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_entry.h"
#include "engine/input/touch_router.h"

namespace {

using eng::Touch;
using eng::TouchPhase;
using eng::TouchRouter;

// Records every call as "name:phase:id" into a shared log.
struct Probe : eng::TouchHandler {
    // With claim false the handler is still asked at BEGAN but gets no later phase of that touch
    // as a targeted handler.
    Probe(std::string n, std::vector<std::string>& l, bool claims = true) : name(std::move(n)), log(l), claim(claims) {}
    bool touchBegan(Touch& t) override {
        // Logged before the hook runs, so the entry is there whatever the hook does to the router.
        note("began", t);
        if (onBegan) onBegan();
        return claim;
    }
    void touchMoved(Touch& t) override { note("moved", t); }
    void touchEnded(Touch& t) override {
        note("ended", t);
        if (onEnded) onEnded();
    }
    void touchCancelled(Touch& t) override { note("cancelled", t); }
    void touchesBegan(std::vector<Touch*>& ts) override { noteAll("began", ts); }
    void touchesMoved(std::vector<Touch*>& ts) override { noteAll("moved", ts); }
    void touchesEnded(std::vector<Touch*>& ts) override { noteAll("ended", ts); }
    void touchesCancelled(std::vector<Touch*>& ts) override { noteAll("cancelled", ts); }
    void note(const char* phase, const Touch& t) { log.push_back(name + ":" + phase + ":" + std::to_string(t.id)); }
    // Writes one entry per touch in the same format as the single-touch callbacks, so a standard
    // handler given two touches adds two entries.
    void noteAll(const char* phase, const std::vector<Touch*>& ts) {
        for (const Touch* t : ts) note(phase, *t);
    }
    std::string name;
    std::vector<std::string>& log;
    bool claim;
    // Optional hooks that run inside the router's dispatch. Calling an empty std::function throws,
    // hence the checks before use.
    std::function<void()> onBegan, onEnded;
};

Touch touch(int id) {
    Touch t;
    t.id = id;
    return t;
}

const TouchPhase ALL_PHASES[] = {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED, TouchPhase::CANCELLED};
const char* phaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::BEGAN: return "began";
        case TouchPhase::MOVED: return "moved";
        case TouchPhase::ENDED: return "ended";
        case TouchPhase::CANCELLED: return "cancelled";
    }
    return "?";
}

// Router level x handler level x phase x kind. Targeted handlers are tested
// for new touches only: the later phases of a touch claimed while the level
// was 0 keep coming whatever the level becomes. Standard handlers are tested
// in every phase.
TEST(TouchRouterExclusive, LevelsPhasesAndKinds) {
    struct Case {
        int routerLevel, handlerLevel;
        bool delivered;
    };
    // In these rows a touch is delivered when the handler's level is at least the router's: 5
    // against 5 passes, 4 against 5 does not. The last row tests a difference of one at the top of
    // the int range, where adding one to the larger level would overflow.
    const Case cases[] = {{0, 0, true},  {0, 7, true}, {-3, 0, true}, {5, 5, true},
                          {5, 4, false}, {5, 6, true}, {1, 0, false}, {2147483647, 2147483646, false}};
    for (const Case& c : cases) {
        for (TouchPhase phase : ALL_PHASES) {
            for (bool targeted : {true, false}) {
                SCOPED_TRACE(std::to_string(c.routerLevel) + " vs " + std::to_string(c.handlerLevel) + " " +
                             phaseName(phase) + (targeted ? " targeted" : " standard"));
                std::vector<std::string> log;
                TouchRouter router;
                Probe h("h", log);
                h.setExclusiveLevel(c.handlerLevel);
                if (targeted)
                    router.addTargeted(&h, 0, true);
                else
                    router.addStandard(&h, 0);
                Touch t = touch(1);
                // Without this BEGAN a targeted handler would hold no claim, and the later phases
                // would have nobody to go to.
                if (phase != TouchPhase::BEGAN) router.dispatch(TouchPhase::BEGAN, t);  // claimed at level 0
                log.clear();
                // Set only after the claim, so for MOVED, ENDED and CANCELLED the level changes in
                // the middle of a touch.
                router.setExclusiveLevel(c.routerLevel);
                router.dispatch(phase, t);
                // For router 5 and handler 4, a targeted handler gets no BEGAN but does get the
                // three later phases, while a standard one gets none of the four.
                const bool expected = (targeted && phase != TouchPhase::BEGAN) ? true : c.delivered;
                EXPECT_EQ(log.size(), expected ? 1u : 0u);
            }
        }
    }
}

// A skipped handler neither claims nor swallows: the next one gets the touch
// and keeps it.
TEST(TouchRouterExclusive, SkippedHandlerNeitherClaimsNorSwallows) {
    std::vector<std::string> log;
    TouchRouter router;
    Probe low("low", log), high("high", log);
    // Priority -10 would put this handler first, and it swallows, so high gets the touch only
    // because level 1 is below the router's 3.
    low.setExclusiveLevel(1);
    high.setExclusiveLevel(3);
    router.addTargeted(&low, -10, true);
    router.addTargeted(&high, 0, true);
    router.setExclusiveLevel(3);
    Touch t = touch(4);
    router.dispatch(TouchPhase::BEGAN, t);
    // Lowering the level in mid-touch does not bring low in: who follows the touch was settled at
    // BEGAN.
    router.setExclusiveLevel(0);
    router.dispatch(TouchPhase::MOVED, t);
    router.dispatch(TouchPhase::ENDED, t);
    EXPECT_EQ(log, (std::vector<std::string>{"high:began:4", "high:moved:4", "high:ended:4"}));
}

TEST(TouchRouterOrder, PrioritiesTiesSwallowingAndStandardHandlers) {
    std::vector<std::string> log;
    TouchRouter router;
    Probe first("first", log), tie("tie", log), watcher("watcher", log, false), late("late", log), all("all", log);
    router.addTargeted(&first, 0, false);    // claims, lets it through
    router.addTargeted(&tie, 0, true);       // same priority, registered later
    // Its swallow flag has no effect, because only a handler that claims the touch can swallow it.
    router.addTargeted(&watcher, -5, true);  // earlier by priority, does not claim
    router.addTargeted(&late, 10, true);
    router.addStandard(&all, 0);
    Touch t = touch(2);
    // Order is watcher at -5, then first and tie at 0 as registered. The swallowing claim of tie
    // stops the touch before late and the standard handler. ENDED then skips watcher, which
    // claimed nothing.
    router.dispatch(TouchPhase::BEGAN, t);
    router.dispatch(TouchPhase::ENDED, t);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:began:2", "first:began:2", "tie:began:2", "first:ended:2",
                                             "tie:ended:2"}));

    // Nobody swallows: the standard handler sees every phase.
    log.clear();
    router.remove(&tie);
    router.remove(&late);
    router.dispatch(TouchPhase::BEGAN, t);
    router.dispatch(TouchPhase::MOVED, t);
    EXPECT_EQ(log, (std::vector<std::string>{"watcher:began:2", "first:began:2", "all:began:2", "first:moved:2",
                                             "all:moved:2"}));

    // Re-prioritising moves a handler behind those already at the new value.
    log.clear();
    router.removeAll();
    router.addTargeted(&first, 0, false);
    router.addTargeted(&tie, 5, false);
    // Moving from 5 to -1 puts tie ahead of first, which stays at 0, so tie is logged first
    // although it was registered second.
    router.setPriority(-1, &tie);
    EXPECT_EQ(router.priorityOf(&tie), -1);
    Touch u = touch(3);
    router.dispatch(TouchPhase::BEGAN, u);
    EXPECT_EQ(log, (std::vector<std::string>{"tie:began:3", "first:began:3"}));
}

TEST(TouchRouterChanges, ChangesInsideADispatchWaitForItsEnd) {
    std::vector<std::string> log;
    TouchRouter router;
    Probe remover("remover", log, false), victim("victim", log), added("added", log), mover("mover", log, false);
    router.addTargeted(&remover, 0, false);
    router.addTargeted(&victim, 1, false);
    router.addTargeted(&mover, 2, false);
    // Runs inside remover's touchBegan, so all three changes are made in mid-dispatch. The queries
    // already answer with the new state, while the order of the running pass stays as it was.
    remover.onBegan = [&] {
        router.remove(&victim);                 // gets no further call, even now
        router.addTargeted(&added, -1, false);  // first from the next event on
        router.setPriority(-2, &mover);
        EXPECT_TRUE(router.dispatching());
        EXPECT_FALSE(router.isRegistered(&victim));
        EXPECT_TRUE(router.isRegistered(&added));
    };
    Touch t = touch(1);
    router.dispatch(TouchPhase::BEGAN, t);
    // mover still runs at its old place, after remover, and added is not called although -1 would
    // put it first. The next event uses the new order: -2, -1, 0.
    EXPECT_EQ(log, (std::vector<std::string>{"remover:began:1", "mover:began:1"}));
    // Cleared so that the second event does not repeat the removal and the registration.
    remover.onBegan = nullptr;
    log.clear();
    router.dispatch(TouchPhase::BEGAN, t);
    EXPECT_EQ(log, (std::vector<std::string>{"mover:began:1", "added:began:1", "remover:began:1"}));
}

TEST(TouchRouterChanges, RemovedHandlerDropsItsTouchesWithoutACancel) {
    std::vector<std::string> log;
    TouchRouter router;
    Probe holder("holder", log), closer("closer", log);
    router.addTargeted(&holder, 0, false);
    router.addTargeted(&closer, 1, false);
    Touch t = touch(1);
    router.dispatch(TouchPhase::BEGAN, t);  // both claim
    // The first handler's move hides the second one's window.
    struct Mover : Probe {
        using Probe::Probe;
        // Logs first and then runs the hook, so the removal happens after this handler's own call
        // and before the next handler's turn.
        void touchMoved(Touch& t) override {
            Probe::touchMoved(t);
            if (then) then();
        }
        std::function<void()> then;
    };
    log.clear();
    router.remove(&holder);
    Mover first("first", log);
    router.addTargeted(&first, -1, false);
    // The same touch begins again so that both first and closer hold a claim on it before the
    // move.
    router.dispatch(TouchPhase::BEGAN, t);
    // closer has priority 1 and comes after first at -1, so it is removed just before its turn and
    // must miss this very move.
    first.then = [&] { router.remove(&closer); };
    log.clear();
    router.dispatch(TouchPhase::MOVED, t);
    EXPECT_EQ(log, (std::vector<std::string>{"first:moved:1"}));
    // Registered again, it holds nothing: no end, no cancel.
    router.addTargeted(&closer, 1, false);
    // Registering closer again does not revive its old claim, so ENDED reaches first alone.
    log.clear();
    router.dispatch(TouchPhase::ENDED, t);
    EXPECT_EQ(log, (std::vector<std::string>{"first:ended:1"}));
}

TEST(TouchRouterChanges, RemoveThenAddInOneDispatchAndDyingHandlers) {
    std::vector<std::string> log;
    TouchRouter router;
    Probe a("a", log, false), b("b", log, false);
    router.addTargeted(&a, 0, false);
    router.addTargeted(&b, 1, false);
    // b moves from behind the running handler to in front of it. It must be called neither at the
    // old place nor at the new one during this event, and must count once afterwards.
    a.onBegan = [&] {
        router.remove(&b);
        router.addTargeted(&b, -1, false);
    };
    Touch t = touch(1);
    router.dispatch(TouchPhase::BEGAN, t);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began:1"}));
    EXPECT_EQ(router.priorityOf(&b), -1);
    EXPECT_EQ(router.handlerCount(), 2u);

    // A handler added during a dispatch and destroyed before it ends is
    // never called and leaves nothing behind.
    a.onBegan = [&] {
        // Dies when the hook returns, while the dispatch that queued its registration is still
        // running. A leftover entry at -100 would be the first one called by the next dispatch,
        // through a dangling pointer.
        auto temp = std::make_unique<Probe>("temp", log);
        router.addTargeted(temp.get(), -100, true);
    };
    log.clear();
    router.dispatch(TouchPhase::BEGAN, t);
    router.dispatch(TouchPhase::BEGAN, t);
    EXPECT_EQ(router.handlerCount(), 2u);
    {
        // The same rule outside a dispatch: destroying a registered handler takes it off the
        // router, so the count goes from 3 back to 2.
        Probe shortLived("short", log);
        router.addTargeted(&shortLived, 0, true);
        EXPECT_EQ(router.handlerCount(), 3u);
    }
    EXPECT_EQ(router.handlerCount(), 2u);
}

// The single-touch filter in front of the router.
TEST(InputEntryFilter, TwoFingersAndTheBackground) {
    std::vector<std::string> log;
    eng::InputEntry input;
    // Flips y for a view 100 high, so the view point (10, 20) becomes (10, 80).
    input.setViewToGl([](const eng::Point& p) { return eng::Point(p.x, 100 - p.y); });
    Probe h("h", log);
    input.touches().addTargeted(&h, 0, true);

    EXPECT_TRUE(input.touch(TouchPhase::BEGAN, 7, 10, 20));
    EXPECT_EQ(input.followedTouchId(), 7);
    // One touch is followed at a time. While 7 is down, the phases of 8 return false and leave no
    // trace in the log.
    EXPECT_FALSE(input.touch(TouchPhase::BEGAN, 8, 50, 50));  // second finger
    EXPECT_FALSE(input.touch(TouchPhase::MOVED, 8, 55, 50));
    EXPECT_FALSE(input.touch(TouchPhase::ENDED, 8, 55, 50));
    EXPECT_TRUE(input.touch(TouchPhase::MOVED, 7, 12, 20));
    EXPECT_TRUE(input.touch(TouchPhase::ENDED, 7, 12, 20));
    EXPECT_EQ(input.followedTouchId(), -1);
    // Id 8 was turned away before, but a fresh BEGAN is accepted once no touch is followed.
    EXPECT_TRUE(input.touch(TouchPhase::BEGAN, 8, 30, 30));  // the next one is followed
    EXPECT_EQ(log, (std::vector<std::string>{"h:began:7", "h:moved:7", "h:ended:7", "h:began:8"}));

    // Going to the background mid-touch cancels it at its last place, and a
    // late end of it is ignored.
    log.clear();
    // The handler that claimed 8 gets the cancel. After it nothing is followed, so the late end
    // returns false and the next BEGAN is free to start.
    input.cancelFollowedTouch();
    EXPECT_EQ(input.followedTouchId(), -1);
    EXPECT_FALSE(input.touch(TouchPhase::ENDED, 8, 30, 30));
    EXPECT_TRUE(input.touch(TouchPhase::BEGAN, 9, 1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"h:cancelled:8", "h:began:9"}));
}

TEST(InputEntryFilter, LocationsAreGlPointsWithThePreviousOne) {
    eng::InputEntry input;
    // Halves both axes and flips y in a view 200 high: (20, 40) gives (10, 80) and (60, 0) gives
    // (30, 100).
    input.setViewToGl([](const eng::Point& p) { return eng::Point(p.x / 2, (200 - p.y) / 2); });
    struct Where : eng::TouchHandler {
        bool touchBegan(Touch& t) override {
            // Stores a copy, so each entry keeps the values the touch had at that call even if the
            // Touch object changes later.
            seen.push_back(t);
            return true;
        }
        void touchMoved(Touch& t) override { seen.push_back(t); }
        std::vector<Touch> seen;
    } h;
    input.touches().addTargeted(&h, 0, true);
    input.touch(TouchPhase::BEGAN, 1, 20, 40);
    input.touch(TouchPhase::MOVED, 1, 60, 0);
    ASSERT_EQ(h.seen.size(), 2u);
    EXPECT_EQ(h.seen[0].location, eng::Point(10, 80));
    // A new touch has no earlier place, so its previous location equals its location.
    EXPECT_EQ(h.seen[0].previousLocation, eng::Point(10, 80));
    EXPECT_EQ(h.seen[1].location, eng::Point(30, 100));
    EXPECT_EQ(h.seen[1].previousLocation, eng::Point(10, 80));
    // The view location keeps the raw point, without the conversion.
    EXPECT_EQ(h.seen[1].viewLocation, eng::Point(60, 0));
}

}  // namespace
