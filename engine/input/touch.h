// One touch as handlers see it: its id, where it is in GL points (origin at
// the bottom left, y up) and where it was at the previous event, and its
// place in the view (pixels, origin at the top left, y down).
#pragma once

#include "engine/base/geometry.h"

namespace eng {

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

struct Touch {
    int id = -1;
    Point location;          // GL points
    Point previousLocation;  // GL points, the event before (the start for a new touch)
    Point viewLocation;      // view pixels, y down
};

}  // namespace eng
