-- The fades' data set: nothing but its one window.
function FadeMain_Init() end
