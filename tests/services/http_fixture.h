// An engine on a manual clock whose frames run in real time (the transfers
// are real), and the request pool purged after each test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/stage/engine.h"
#include "engine/testing/frame_pump.h"
#include "services/thread_pool.h"

class HttpServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Engine::Options o;
        o.clock = std::make_unique<eng::ManualClock>();
        engine = std::make_unique<eng::Engine>(std::move(o));
        pump = std::make_unique<eng::testing::FramePump>(*engine);
        engine->stage().startLoop();
    }
    void TearDown() override {
        CQVUrlRequestManager::PurgeRequestManager();
        CThreadPool::purge();
        pump.reset();
        engine.reset();
    }
    // Runs frames until `done` holds, at most `seconds` of wall time.
    bool runUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            ++frame;
            pump->step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::testing::FramePump> pump;
    int frame = 0;
};
