// game_shot_compare REFERENCE SHOT [--tolerance N] [--diff OUT.png]
//
// Compares two PNG pictures pixel by pixel, each channel within the
// tolerance (default 2). Exit 0 when they match; 1 when they differ, after
// printing how many pixels differ and the box around them, and writing a
// diff picture (differing pixels red over a dimmed copy of the shot); 2 when
// a picture cannot be read or their sizes differ.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/object.h"
#include "engine/data/file_access.h"
#include "engine/render/image.h"
#include "tools/cli/program_options.h"

namespace {

// An empty read counts as a failure here, so a zero-length file is reported like an unreadable one
// and the decoder is never handed an empty buffer.
bool load(const std::string& path, eng::Image& img) {
    eng::Bytes bytes = eng::FileAccess::shared().readFile(path);
    return !bytes.empty() && img.initWithData(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    cli::Program program("game_shot_compare",
                         "Compares two PNG pictures pixel by pixel, each channel within the tolerance. Exit codes: 0 "
                         "they match; 1 they differ (after printing how many pixels differ and the box around them, "
                         "and writing the diff picture); 2 a picture cannot be read, their sizes differ, or a usage "
                         "error.",
                         "usage: game_shot_compare REFERENCE SHOT [--tolerance N] [--diff OUT.png]");
    std::string refPath, shotPath;
    int tolerance = 2;
    std::string diffPath;
    program.app().add_option("REFERENCE", refPath, "the committed reference picture (PNG)")->required();
    program.app().add_option("SHOT", shotPath, "the picture to check (PNG)")->required();
    program.app()
        .add_option("--tolerance", tolerance, "the largest difference allowed per channel, 0 to 255 (default 2)")
        ->check(cli::wholeNumber(0, 255, "a tolerance, 0 to 255"));
    program.app().add_option("--diff", diffPath,
                             "where to write the diff picture, differing pixels red over a dimmed copy of the shot "
                             "(default SHOT.diff.png)");
    // A negative result means go on. Zero is a real exit code, so the test is for 0 or more, not
    // for non-zero.
    if (const int exit = program.parse(argc, argv); exit >= 0) return exit;
    eng::Image ref, shot;
    if (!load(refPath, ref)) {
        std::fprintf(stderr, "game_shot_compare: cannot read the reference %s\n", refPath.c_str());
        return 2;
    }
    if (!load(shotPath, shot)) {
        std::fprintf(stderr, "game_shot_compare: cannot read the shot %s\n", shotPath.c_str());
        return 2;
    }
    // The loop below uses one x, y for both pictures, so the sizes must be equal before any pixel
    // is read.
    if (ref.getWidth() != shot.getWidth() || ref.getHeight() != shot.getHeight()) {
        std::fprintf(stderr, "game_shot_compare: %s is %dx%d, the reference %dx%d\n", shotPath.c_str(), shot.getWidth(),
                     shot.getHeight(), ref.getWidth(), ref.getHeight());
        return 2;
    }
    const int w = ref.getWidth(), h = ref.getHeight();
    auto diff = eng::Ref<eng::Image>::adopt(new eng::Image());
    diff->createManual(w, h, 8);
    long differing = 0;
    // The box starts inside out, so the first differing pixel sets all four sides. Both corners
    // are inclusive: a single difference at (5, 7) prints as (5, 7)-(5, 7).
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* a = ref.pixelAt(x, y);
            const unsigned char* b = shot.pixelAt(x, y);
            bool same = true;
            // Alpha counts like the colours, and one channel over the tolerance is enough to fail
            // the pixel. With tolerance 2, 100 against 102 is the same and 100 against 103
            // differs.
            for (int c = 0; c < 4; ++c) same = same && std::abs(int(a[c]) - int(b[c])) <= tolerance;
            // Four bytes per pixel, rows packed without padding: at width 480, pixel (3, 2) starts
            // at (2 * 480 + 3) * 4 = 3852. The cast makes the whole product a size_t, so it does
            // not overflow int on a large picture.
            unsigned char* d = diff->mutableData() + (static_cast<std::size_t>(y) * w + x) * 4;
            if (same) {
                // A quarter of the shot's brightness, 200 becoming 50, keeps the scene
                // recognisable while the red stands out.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<unsigned char>(b[c] / 4);
            } else {
                d[0] = 255;
                ++differing;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
            // The diff is opaque whatever alpha the shot had, so that transparent areas of the
            // shot stay visible in it.
            d[3] = 255;
        }
    if (differing == 0) {
        std::printf("game_shot_compare: %s matches %s (within %d)\n", shotPath.c_str(), refPath.c_str(), tolerance);
        return 0;
    }
    std::printf("game_shot_compare: %s differs from %s in %ld pixels, box (%d, %d)-(%d, %d), rows from the top\n",
                shotPath.c_str(), refPath.c_str(), differing, x0, y0, x1, y1);
    // The default depends on SHOT, so it can be filled in only after parsing: a.png gives
    // a.png.diff.png.
    if (diffPath.empty()) diffPath = shotPath + ".diff.png";
    // The exit code tells of the comparison alone: a diff picture that cannot be saved still ends
    // in 1.
    if (diff->saveToFile(diffPath)) std::printf("game_shot_compare: diff written to %s\n", diffPath.c_str());
    return 1;
}
