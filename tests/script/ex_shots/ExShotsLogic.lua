-- The logic script of the data set: nothing to do but be there; the window
-- shows itself.

function ExShotsLogic_Init() print("ExShotsLogic_Init") end
