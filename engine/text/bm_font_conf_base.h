// What every bitmap-font configuration offers its labels, whether its glyphs
// come from a prepared atlas or are rendered at run time.
#pragma once

#include "engine/base/object.h"

class CCBMFontConfBase : public eng::Object {
public:
    // The line height in pixels.
    virtual int getCommonHeight() = 0;
};
