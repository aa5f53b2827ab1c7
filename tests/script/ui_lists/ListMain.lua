-- The lists' data set: nothing but its one window.
function ListMain_Init() end
