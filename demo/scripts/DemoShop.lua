-- The shop: the main screen asks for shop 0's goods; the reply
-- (GED_SHOP_RESULT of the refresh) shows the window with their count; Buy
-- buys the last goods and the reply says how it went. The rows are plain
-- labels until the list widget comes.

DemoShop = DemoShop or {}

local SHOP, CMD_REFRESH, CMD_BUY = 0, 4, 2
local GOODS = 12

function DemoShop_Init()
    local w = Global:GetUIInterface("DemoShop")
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoShop_OnBack()")
    w:GetUINodeByName("Buy"):SetEvent("Activate", "DemoClick() DemoShop_OnBuy()")
    Global:UICommandRegister(w, "GED_SHOP_RESULT")
end

function DemoShop_Ask()
    DemoShop.asked = true
    Global:SendMsgShopRefresh(SHOP, CMD_REFRESH)
end

function DemoShop_OnEvent(name)
    if name ~= "GED_SHOP_RESULT" then return end
    local result, cmd = Global:GetEventParam(0), tonumber(Global:GetEventParam(1))
    local w = Global:GetUIInterface("DemoShop")
    if cmd == CMD_REFRESH and DemoShop.asked then
        DemoShop.asked = false
        local count = Global:GetShopCount(SHOP, 0) or 0
        w:GetUINodeByName("Row1"):SetText(count .. " goods on sale", true)
        w:GetUINodeByName("Row2"):SetText("Goods " .. GOODS, true)
        w:GetUINodeByName("Row3"):SetText("", true)
        print("DemoShop: " .. count .. " goods")
        DemoHome_OnClose()
        Global:UIShow(w)
    elseif cmd == CMD_BUY then
        w:GetUINodeByName("Row3"):SetText(result == "0" and "Bought" or "Not bought", true)
        print("DemoShop: buy result " .. result)
    end
end

function DemoShop_OnBuy() Global:SendMsgShopBuy(SHOP, CMD_BUY, GOODS) end

function DemoShop_OnShow() print("DemoShop_OnShow") end

function DemoShop_OnClose() Global:UIHide(Global:GetUIInterface("DemoShop")) end

function DemoShop_OnBack()
    DemoShop_OnClose()
    DemoHome_Show()
end
