-- The modal dialogue: while it is shown the touch level is 5, so no touch
-- area of a window at level 0 (its own included) takes a touch.

function DemoDialog_Init() end

function DemoDialog_OnShow() print("DemoDialog_OnShow") end

function DemoDialog_OnClose() Global:UIHide(Global:GetUIInterface("DemoDialog")) end
