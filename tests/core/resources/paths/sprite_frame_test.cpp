#include <gtest/gtest.h>

#include "core/resources/paths/sprite_frame_lookup.h"
#include "engine/render/frame_store.h"
#include "engine/render/headless/recording_gl.h"
#include "engine/render/image.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_store.h"
#include "res_fixture.h"

using namespace restest;

namespace {

void writePng(const std::string& path, int w, int h) {
    auto img = eng::Ref<eng::Image>::adopt(new eng::Image());
    img->createManual(w, h, 8);
    std::size_t cut = path.rfind('/');
    makeDirs(path.substr(0, cut));
    ASSERT_TRUE(img->saveToFile(path));
}

class FrameLookup : public ResTree {
protected:
    void SetUp() override {
        ResTree::SetUp();
        renderer = std::make_unique<eng::Renderer>(std::make_unique<eng::RecordingGl>(64, 32));
        renderer->makeCurrent();
        ASSERT_TRUE(renderer->init());
    }
    std::unique_ptr<eng::Renderer> renderer;
};

}  // namespace

// Guards frame look-up by file: a frame held by a sheet is found by its bare
// name through the texture sets (with the sheet's rectangles), a file no set
// holds becomes a whole-image frame, and nearest filtering reaches both the
// sheet's texture and a lone image on the list.
TEST_F(FrameLookup, FramesResolveThroughSets) {
    writePng(root + "ui/sheet.png", 8, 8);
    writePng(root + "ui/lone.png", 4, 2);
    write(root + "ui/sheet.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
          "<key>btn.png</key><dict><key>frame</key><string>{{2,3},{4,5}}</string><key>rotated</key><true/>"
          "<key>offset</key><string>{1,-1}</string><key>sourceSize</key><string>{6,7}</string></dict>"
          "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
          "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>");
    write(root + "resourceMap.txt", "sheet.plist|ui/\nsheet.png|ui/\nlone.png|ui/\n");
    write(root + "TextureFilterNearest.txt", "sheet.png\nlone.png");
    startPathMode();
    eng::TextureStore textures;
    eng::FrameStore frames(textures);
    eng::SpriteFrame* f = spriteFrameByFile(frames, textures, "any/where/btn.png");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->rect(), (eng::FrameRect{2, 3, 4, 5}));
    EXPECT_TRUE(f->rotated());
    EXPECT_EQ(f->offsetX(), 1);
    EXPECT_EQ(f->originalHeight(), 7);
    EXPECT_EQ(f->texture()->params().minFilter, GL_NEAREST);
    EXPECT_EQ(spriteFrameByFile(frames, textures, "btn.png"), f);
    eng::SpriteFrame* lone = spriteFrameByFile(frames, textures, "lone.png");
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->rect().w, 4);
    EXPECT_EQ(lone->texture()->params().magFilter, GL_NEAREST);
    EXPECT_EQ(spriteFrameByFile(frames, textures, ""), nullptr);
    eng::testing::BoxCapture boxes;
    EXPECT_EQ(spriteFrameByFile(frames, textures, "missing.png"), nullptr);
    // A sheet of an unknown format raises the assertion box and loads nothing.
    write(root + "ui/sheet.plist",
          "<plist><dict><key>frames</key><dict><key>x.png</key><dict/></dict><key>metadata</key><dict>"
          "<key>format</key><integer>4</integer><key>textureFileName</key><string>sheet.png</string></dict></dict></"
          "plist>");
    EXPECT_FALSE(loadSheetFrames(frames, textures, "ui/sheet.plist"));
    EXPECT_TRUE(boxes.hasTitle("Assert error"));
}
