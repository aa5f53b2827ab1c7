// Fuzz target for the skeleton file reader: any text, as a whole file, must
// never crash or read past a buffer; whatever model comes out must survive
// the hierarchy rebuild, the centres and being written back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/diagnostics.h"
#include "engine/data/file_access.h"
#include "ui/skeleton/skeleton_data_cache.h"

namespace {
struct Setup {
    Setup() {
        eng::setBoxSink([](const eng::BoxRecord&) {});
        eng::setLogSink([](const std::string&) {});
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    auto s = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
    CSkeletonDataSerializerImpl* io = CSkeletonDataSerializerImpl::sharedSkeletonDataSerializerImpl();
    io->ReadSkeletonText(s.get(), data, size, "fuzz");
    s->RefreshNodeTierInfo();
    s->BuildSkeletonCenter();
    for (const auto& n : s->nodes) {
        CKeyFrameData* a = nullptr;
        CKeyFrameData* b = nullptr;
        if (n->GetKeyFrameData(7.5f, a, b)) {
            CKeyFrameData k;
            k.Lerp(*a, *b, 7.5f);
        }
        CSpriteKeyFrameData::GetKeyFrameAnimation(n->GetKeyFrameAnimationArray("fuzz"), 3);
    }
    const std::string text = io->WriteSkeletonPartsText(s.get(), "fuzz");
    auto again = eng::Ref<CSkeletonKeyFrameData>::adopt(new CSkeletonKeyFrameData());
    io->ReadSkeletonText(again.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), "fuzz");
    return 0;
}
