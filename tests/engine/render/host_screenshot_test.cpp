#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render_fixture.h"

namespace {

// Runs the host on the demo data for two frames with a screenshot of the
// first; returns the screenshot (null when the host or EGL is missing).
eng::Ref<eng::Image> hostShot(const std::string& dir, std::string* why) {
    std::string cmd = std::string("\"") + RENDER_TEST_HOST + "\" --data \"" + rtest::sourceDir() +
                      "/demo\" --writable \"" + dir + "w\" --size 1136x640 --frames 2 --screenshot-at 1 --shots \"" +
                      dir + "\" > \"" + dir + "host.log\" 2>&1";
    int rc = std::system(cmd.c_str());
    auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
    if (rc != 0 || !img->initWithFile(dir + "frame_1.png")) {
        *why = "host exit " + std::to_string(rc);
        return {};
    }
    return img;
}

bool haveEgl() {
    std::string error;
    return eng::EglGl::create(4, 4, &error) != nullptr;
}

// The host's screenshot option writes the first frame as a PNG of the
// surface size.
TEST(HostScreenshot, FirstFrameIsSavedAsPng) {
    if (!haveEgl()) GTEST_SKIP() << "no EGL context";
    std::string dir = rtest::scratchDir();
    std::string why;
    eng::Ref<eng::Image> shot = hostShot(dir, &why);
    ASSERT_TRUE(shot) << why;
    EXPECT_EQ(shot->getWidth(), 1136);
    EXPECT_EQ(shot->getHeight(), 640);
}

// The first frame shows the start logo: the lit part of the screenshot is
// exactly the logo, pixel for pixel within 2 per channel. The surface has
// the design size, so the UI root draws at scale 1.
TEST(HostScreenshot, FirstFrameShowsTheStartLogo) {
    if (!haveEgl()) GTEST_SKIP() << "no EGL context";
    std::string dir = rtest::scratchDir();
    std::string why;
    eng::Ref<eng::Image> shot = hostShot(dir, &why);
    ASSERT_TRUE(shot) << why;
    int x0 = shot->getWidth(), y0 = shot->getHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < shot->getHeight(); ++y)
        for (int x = 0; x < shot->getWidth(); ++x)
            if (rtest::pixel(*shot, x, y) != 0x000000FFu) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // A blank first frame means the start logo went missing: that fails.
    ASSERT_GE(x1, 0) << "the first frame is blank: no start logo";
    eng::Ref<eng::Image> logo = eng::Ref<eng::Image>::adopt(new eng::Image());
    ASSERT_TRUE(logo->initWithFile(rtest::sourceDir() + "/demo/logo.png"));
    ASSERT_EQ(x1 - x0 + 1, logo->getWidth());
    ASSERT_EQ(y1 - y0 + 1, logo->getHeight());
    int bad = 0;
    for (int y = 0; y < logo->getHeight(); ++y)
        for (int x = 0; x < logo->getWidth(); ++x)
            bad += !rtest::near(rtest::pixel(*shot, x0 + x, y0 + y), rtest::pixel(*logo, x, y));
    EXPECT_EQ(bad, 0);
}

}  // namespace
