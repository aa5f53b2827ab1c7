// Scrolling constants shared by the list menu and the note layers: the
// inertia falls by this many points per frame each second, and starts at no
// more than the top speed (points per frame).
#pragma once

inline constexpr float s_fListMoveDecelerate = 5.0f;
inline constexpr float s_fListMoveMaxSpeed = 35.0f;
