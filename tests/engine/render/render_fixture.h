// Shared set-up for the rendering tests: a renderer over the recording
// backend or over a real headless EGL context, a scratch resource folder,
// and small picture helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/render/gles2/egl_gl.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"

namespace rtest {

// A fresh folder under the build tree, installed as the resource root.
inline std::string scratchDir() {
    std::string base = std::string(RENDER_TEST_BINARY_DIR) + "/render_scratch/";
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = base + info->test_suite_name() + "_" + info->name() + "/";
    eng::FileAccess::makeDirs(dir);
    for (const std::string& f : eng::FileAccess::listDir(dir)) eng::FileAccess::remove(dir + f);
    eng::FileAccess::shared().setResourceRoot(dir);
    return dir;
}

// A w x h opaque image, every pixel `rgba` (0xRRGGBBAA).
inline eng::Ref<eng::Image> solidImage(int w, int h, unsigned rgba) {
    auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
    img->createManual(w, h, 8);
    unsigned char* p = img->mutableData();
    for (int i = 0; i < w * h; ++i) {
        p[i * 4 + 0] = static_cast<unsigned char>(rgba >> 24);
        p[i * 4 + 1] = static_cast<unsigned char>(rgba >> 16);
        p[i * 4 + 2] = static_cast<unsigned char>(rgba >> 8);
        p[i * 4 + 3] = static_cast<unsigned char>(rgba);
    }
    return img;
}

inline std::string sourceDir() { return RENDER_TEST_SOURCE_DIR; }

inline bool writePng(const std::string& path, const eng::Image& img) { return img.saveToFile(path); }

// Packs the pixel at (x, y) (row 0 at the top) as 0xRRGGBBAA.
inline unsigned pixel(const eng::Image& img, int x, int y) {
    const unsigned char* p = img.pixelAt(x, y);
    if (!p) return 0xDEADBEEF;
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

inline bool near(unsigned a, unsigned b, int tolerance = 2) {
    for (int s = 0; s < 32; s += 8) {
        int ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto gl = std::make_unique<eng::RecordingGl>(64, 32);
        m_gl = gl.get();
        m_renderer = std::make_unique<eng::Renderer>(std::move(gl));
        ASSERT_TRUE(m_renderer->init());
        m_dir = scratchDir();
    }
    void TearDown() override {
        eng::ReleasePool::drainCurrent();
        m_renderer.reset();
    }

    eng::RecordingGl* m_gl = nullptr;
    std::unique_ptr<eng::Renderer> m_renderer;
    std::string m_dir;
};

// Real pixels: skipped, not passed, when no EGL context can be had.
class EglTest : public ::testing::Test {
protected:
    static constexpr int W = 64;
    static constexpr int H = 32;
    void SetUp() override {
        std::string error;
        auto gl = eng::EglGl::create(W, H, &error);
        if (!gl) GTEST_SKIP() << "no EGL context: " << error;
        m_renderer = std::make_unique<eng::Renderer>(std::move(gl));
        m_renderer->makeCurrent();
        ASSERT_TRUE(m_renderer->init());
        m_dir = scratchDir();
    }
    void TearDown() override {
        eng::ReleasePool::drainCurrent();
        m_renderer.reset();
    }

    eng::Ref<eng::Image> frame() {
        auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
        EXPECT_TRUE(m_renderer->readFrame(*img));
        return img;
    }

    std::unique_ptr<eng::Renderer> m_renderer;
    std::string m_dir;
};

}  // namespace rtest
