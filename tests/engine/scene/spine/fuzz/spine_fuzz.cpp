// The skeleton and atlas readers and the animator over arbitrary text: the
// input is read as a skeleton and as an atlas; a skeleton that reads is
// posed through every animation and skin against a fixed atlas, and an atlas
// that reads is drawn with a fixed skeleton.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/object.h"
#include "engine/scene/spine/spine_node.h"

namespace {

const char kAtlas[] = "\np.png\nsize: 64,16\nred\n  xy: 0, 0\n  size: 16, 16\nblue\n  xy: 16, 0\n  size: 16, 16\n";
const char kSkeleton[] =
    R"({"bones":[{"name":"root"},{"name":"a","parent":"root","rotation":90}],)"
    R"("slots":[{"name":"s","bone":"a","attachment":"red"}],"skins":{"default":{"s":{"red":{"width":8,"height":8}}}}})";

void play(eng::SpineNode* n) {
    for (const eng::SpineSkin& s : n->data().skins) n->setSkin(s.name);
    for (const eng::SpineAnimation& a : n->data().animations) {
        n->setAnimation(0, a.name, true);
        n->addAnimation(0, a.name, false, 0);
        for (int i = 0; i < 4; ++i) n->advance(0.37f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    {
        eng::SpineSkeletonData skeleton;
        eng::SpineAtlas atlas;
        if (eng::readSpineSkeleton(text, size, 1.0f, skeleton) == eng::Result::OK &&
            eng::readSpineAtlas(kAtlas, sizeof kAtlas - 1, atlas) == eng::Result::OK)
            play(eng::SpineNode::createWithData(std::move(skeleton), std::move(atlas), {}));
    }
    {
        eng::SpineSkeletonData skeleton;
        eng::SpineAtlas atlas;
        if (eng::readSpineAtlas(text, size, atlas) == eng::Result::OK &&
            eng::readSpineSkeleton(kSkeleton, sizeof kSkeleton - 1, 1.0f, skeleton) == eng::Result::OK)
            play(eng::SpineNode::createWithData(std::move(skeleton), std::move(atlas), {}));
    }
    eng::ReleasePool::drainCurrent();
    return 0;
}
