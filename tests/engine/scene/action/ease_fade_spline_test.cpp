/*
 * Checks timed fades, skews and moves, easing curves, splines and progress shapes against values
 * worked out by hand. The fixture tests attach nodes to a running scene, start actions on them and
 * advance a manual clock frame by frame, reading the node after each step. An action's first frame
 * only starts it at t = 0, so a run takes one frame more than its duration divided by the step.
 * The curve and shape tests need no engine and call their objects directly inside a release pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/scene/action/action.h"
#include "engine/scene/action/ease.h"
#include "engine/scene/action/spline.h"
#include "engine/scene/progress_node.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"

namespace {

eng::Engine::Options manualOptions() {
    eng::Engine::Options o;
    o.clock = std::make_unique<eng::ManualClock>();
    return o;
}

struct MoreActionTest : ::testing::Test {
    // Members are destroyed in reverse order, so the scene reference and then the pool go while
    // the engine still exists; it has to stay declared first.
    eng::Engine engine{manualOptions()};
    eng::testing::FramePump pump{engine};
    eng::ReleasePoolScope pool;
    eng::Ref<eng::Scene> scene = eng::Ref<eng::Scene>::adopt(new eng::Scene());
    void SetUp() override {
        engine.stage().startScene(scene.get());
        // One frame lets the scene enter; until then, actions on its nodes would not advance.
        pump.step();
    }
    template <class N = eng::Node>
    N* add(N* n) {
        scene->addChild(n);
        return n;
    }
};

// The quarter steps are exact in binary, so the run lands on each value.
TEST_F(MoreActionTest, FadesAndSkewsAtQuarterSteps) {
    eng::Sprite* s = add(eng::Sprite::create());
    s->setOpacity(200);
    s->runAction(eng::FadeToAction::create(1.0f, 100));
    // From 200 to 100 in one second, 200 - 100 * t gives 175 at t = 0.25. The last step is twice
    // as long and takes t from 0.5 straight to 1.
    const float fades[] = {200, 175, 150, 100};
    pump.step(0.25);  // t = 0
    EXPECT_EQ(s->getOpacity(), fades[0]);
    pump.step(0.25);
    EXPECT_EQ(s->getOpacity(), fades[1]);
    pump.step(0.25);
    EXPECT_EQ(s->getOpacity(), fades[2]);
    pump.step(0.5);
    EXPECT_EQ(s->getOpacity(), fades[3]);

    s->runAction(eng::FadeInAction::create(0.5f));
    pump.run(3, 0.25);
    EXPECT_EQ(s->getOpacity(), 255);
    s->runAction(eng::FadeOutAction::create(0.5f));
    pump.run(3, 0.25);
    EXPECT_EQ(s->getOpacity(), 0);

    eng::Node* n = add(eng::Node::create());
    n->setSkewX(10);
    // skewX covers 20 degrees from 10 and skewY goes from 0 to -20, so a quarter gives 15 and -5.
    n->runAction(eng::SkewToAction::create(1.0f, 30, -20));
    pump.step(0.25);
    EXPECT_FLOAT_EQ(n->skewX(), 10);
    pump.step(0.25);
    EXPECT_FLOAT_EQ(n->skewX(), 15);
    EXPECT_FLOAT_EQ(n->skewY(), -5);
    pump.step(0.25);
    EXPECT_FLOAT_EQ(n->skewX(), 20);
    pump.step(0.5);
    EXPECT_FLOAT_EQ(n->skewX(), 30);
    EXPECT_FLOAT_EQ(n->skewY(), -20);
    n->runAction(eng::SkewByAction::create(0.5f, -30, 20));
    pump.run(3, 0.25);
    EXPECT_FLOAT_EQ(n->skewX(), 0);
    EXPECT_FLOAT_EQ(n->skewY(), 0);
    // A node without colour is left alone.
    eng::Node* plain = add(eng::Node::create());
    plain->runAction(eng::FadeOutAction::create(0.25f));
    pump.run(2, 0.25);
    // The fade still runs out and leaves the node, though it has nothing to change.
    EXPECT_EQ(plain->runningActionCount(), 0u);
}

TEST(EaseCurves, ValuesAtQuarterSteps) {
    eng::ReleasePoolScope pool;
    eng::DelayAction* d = eng::DelayAction::create(1);
    struct Case {
        eng::EaseAction* ease;
        float at[4];  // t = 0, 1/4, 1/2, 1
    };
    const float r2 = std::sqrt(2.0f) / 2;
    // The five rows share one inner action that is not run. The exponential-in row follows 2^(10 *
    // (t - 1)), which gives 2^-5 = 1/32 at t = 0.5. At t = 0 the bare formula gives about 0.001,
    // which the 1e-6 tolerance rejects, so the ends have to be exact.
    const Case cases[] = {
        {eng::EaseSineIn::create(d), {0, 1 - std::cos(0.3926990817f), 1 - r2, 1}},
        {eng::EaseSineOut::create(d), {0, std::sin(0.3926990817f), r2, 1}},
        {eng::EaseSineInOut::create(d), {0, 0.5f * (1 - r2), 0.5f, 1}},
        {eng::EaseExponentialIn::create(d), {0, std::pow(2.0f, -7.5f), 1.0f / 32, 1}},
        {eng::EaseExponentialOut::create(d), {0, 1 - std::pow(2.0f, -2.5f), 1 - 1.0f / 32, 1}},
    };
    const float ts[] = {0, 0.25f, 0.5f, 1};
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(c.ease->ease(ts[i]), c.at[i], 1e-6f) << i;
    EXPECT_EQ(eng::EaseSineIn::create(nullptr), nullptr);
}

// An eased move keeps its duration and lands exactly on its end.
TEST_F(MoreActionTest, EasedMoveEndsOnTarget) {
    eng::Node* n = add(eng::Node::create());
    n->runAction(eng::EaseSineOut::create(eng::MoveByAction::create(1.0f, eng::Point(100, 0))));
    pump.step(0.5);
    pump.step(0.5);
    // Half way, the sine curve is at 0.7071, so x is about 70.71 instead of the 50 of a plain
    // move.
    EXPECT_NEAR(n->position().x, 100 * std::sqrt(2.0f) / 2, 1e-3);
    pump.step(0.5);
    EXPECT_FLOAT_EQ(n->position().x, 100);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

// Every spline passes through its control points at t = i / (n - 1), for any
// tension; the relative form adds the start position.
TEST_F(MoreActionTest, SplinesPassThroughTheirPoints) {
    const std::vector<eng::Point> pts = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {50, 50}};
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        eng::SplineMove* a = eng::SplineMove::create(1, pts, tension);
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const eng::Point p = a->pointAt(static_cast<float>(i) / 4.0f);
            EXPECT_NEAR(p.x, pts[i].x, 1e-3) << tension << " " << i;
            EXPECT_NEAR(p.y, pts[i].y, 1e-3) << tension << " " << i;
        }
    }
    // Tension 1 runs straight between points; 0.5 bulges outwards.
    EXPECT_NEAR(eng::SplineMove::create(1, pts, 1)->pointAt(0.125f).y, 0, 1e-4);
    // This is the middle of the first segment, whose ends both have y = 0. The next point lies at
    // y = 100, so the curve already turns upwards at (100, 0) and has to dip below 0 before it.
    EXPECT_LT(eng::CatmullRomMove::create(1, pts)->pointAt(0.125f).y, 0);
    EXPECT_EQ(eng::CatmullRomMove::create(1, pts)->tension(), 0.5f);
    EXPECT_EQ(eng::SplineMove::create(1, {}, 0), nullptr);

    eng::Node* n = add(eng::Node::create());
    n->setPosition(10, 20);
    // Half way is the third of the five points: (100, 100) plus the start (10, 20) gives (110,
    // 120).
    n->runAction(eng::SplineMoveBy::create(1.0f, pts, 0.5f));
    pump.step(0.25);
    EXPECT_EQ(n->position(), eng::Point(10, 20));
    pump.step(0.5);
    EXPECT_NEAR(n->position().x, 110, 1e-3);
    EXPECT_NEAR(n->position().y, 120, 1e-3);
    pump.step(0.5);
    EXPECT_NEAR(n->position().x, 60, 1e-3);
    EXPECT_NEAR(n->position().y, 70, 1e-3);
    eng::Node* m = add(eng::Node::create());
    m->setPosition(10, 20);
    m->runAction(eng::CatmullRomMove::create(1.0f, pts));
    pump.run(3, 0.5);
    EXPECT_EQ(m->position(), eng::Point(50, 50));
}

// Bar shapes by midpoint and rate; a radial fan at 25 % covers the
// top-right quadrant of a sprite exactly.
TEST(ProgressNodeShapes, BarAndRadial) {
    eng::ReleasePoolScope pool;
    eng::Sprite* s = eng::Sprite::create();
    s->setTextureRect(eng::Rect(0, 0, 100, 40));
    eng::ProgressNode* p = eng::ProgressNode::create(s);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->contentSize(), eng::Size(100, 40));
    EXPECT_EQ(p->kind(), eng::ProgressNode::Kind::RADIAL);
    EXPECT_TRUE(p->shapes().empty());
    p->setPercentage(150);
    EXPECT_EQ(p->percentage(), 100);

    p->setKind(eng::ProgressNode::Kind::BAR);
    struct Case {
        eng::Point mid, rate;
        float x0, x1, y0, y1;
    };
    // A rate of 1 scales that axis with the percentage, 0 keeps it full, and the midpoint says
    // where the bar grows from. At 25 % of width 100 a midpoint of 0.5 gives 50 - 12.5 to 50 +
    // 12.5.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 0, 25, 0, 40},
        {{1, 0}, {1, 0}, 75, 100, 0, 40},
        {{0.5f, 0.5f}, {1, 0}, 37.5f, 62.5f, 0, 40},
        {{0, 0}, {0, 1}, 0, 100, 0, 10},
    };
    p->setPercentage(25);
    for (const Case& c : cases) {
        // The percentage stays at 25 throughout, so the shapes have to follow these two setters
        // alone.
        p->setMidpoint(c.mid);
        p->setBarChangeRate(c.rate);
        ASSERT_EQ(p->shapes().size(), 1u);
        const eng::Quad& q = p->shapes()[0];
        EXPECT_FLOAT_EQ(q.bl.x, c.x0);
        EXPECT_FLOAT_EQ(q.br.x, c.x1);
        EXPECT_FLOAT_EQ(q.bl.y, c.y0);
        EXPECT_FLOAT_EQ(q.tl.y, c.y1);
    }

    p->setKind(eng::ProgressNode::Kind::RADIAL);
    p->setMidpoint(eng::Point(0.5f, 0.5f));
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const eng::Quad& q : p->shapes())
        for (const eng::QuadVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) {
            minX = std::min(minX, v->x), maxX = std::max(maxX, v->x);
            minY = std::min(minY, v->y), maxY = std::max(maxY, v->y);
        }
    // At 25 % of a 100 x 40 rectangle the ray at 90 degrees ends at (100, 20).
    EXPECT_FLOAT_EQ(minX, 50);
    EXPECT_FLOAT_EQ(maxX, 100);
    EXPECT_FLOAT_EQ(minY, 20);
    EXPECT_FLOAT_EQ(maxY, 40);
    p->setPercentage(100);
    EXPECT_EQ(p->shapes().size(), 5u);  // four corners and the way back to the top
    eng::Sprite* other = eng::Sprite::create();
    other->setTextureRect(eng::Rect(0, 0, 10, 10));
    p->setSprite(other);
    EXPECT_EQ(p->sprite(), other);
    EXPECT_EQ(p->contentSize(), eng::Size(10, 10));
    // Null is refused and the previous sprite stays in place.
    p->setSprite(nullptr);
    EXPECT_EQ(p->sprite(), other);
    EXPECT_EQ(eng::ProgressNode::create(nullptr), nullptr);
}

}  // namespace
