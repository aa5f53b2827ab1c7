-- The shop: the main screen asks for shop 0's goods; the reply
-- (GED_SHOP_RESULT of the refresh) shows the window with a list row per
-- goods, named and priced by the demo's "shop" table, the first one
-- selected; a tap on a row selects it. Buy buys the selected goods; the
-- reply says how it went, and the server follows a sale with the player's
-- new gold.

DemoShop = DemoShop or {}

local SHOP, CMD_REFRESH, CMD_BUY = 0, 4, 2
local ATTR_GOLD = 1

local function window() return Global:GetUIInterface("DemoShop") end

function DemoShop_Init()
    local w = window()
    w:GetUINodeByName("Back"):SetEvent("Activate", "DemoClick() DemoShop_OnBack()")
    w:GetUINodeByName("Buy"):SetEvent("Activate", "DemoClick() DemoShop_OnBuy()")
    Global:UICommandRegister(w, "GED_SHOP_RESULT")
    Global:UICommandRegister(w, "GED_USER_DATA_CHANGED_PROPERTY")
end

function DemoShop_Ask()
    DemoShop.asked = true
    Global:SendMsgShopRefresh(SHOP, CMD_REFRESH)
end

-- A goods' name in the current language (its key when the table has none).
local function goodsName(key)
    local text = key and Global:GetStrByDic(key)
    return text or key or "?"
end

-- The model's goods entries do not give their ids to the scripts: the id is
-- that of the "shop" row with the goods' name key.
local function goodsIdOf(key)
    for line = 0, Global:GetTableLineNumByName("shop") - 1 do
        local id, _, _, _, _, rowKey = Global:GetTableDataByLineIndex("shop", line)
        if rowKey == key then return id end
    end
end

local function goodsList() return window():GetUINodeByName("Goods") end

-- One list row per goods the shop sells whose "shop" row is known, in the
-- server's order, the first one selected. Returns the number of rows.
local function fillGoods()
    local list = goodsList()
    list:RemoveAllItem()
    DemoShop.goods = {}
    for i = 0, (Global:GetShopCount(SHOP, 0) or 0) - 1 do
        local kind, item, price, key, count = Global:GetShopItemInfoByIndex(SHOP, 0, i)
        local id = kind and goodsIdOf(key)
        if id then
            local name = goodsName(key)
            list:AddListItemWithUIFile("DemoShopRow.uii")
            local row = list:GetListItem(#DemoShop.goods)
            row:GetUINodeByName("Name"):SetText(name, true)
            row:GetUINodeByName("Holds"):SetText(string.format("item %d:%d x%d", kind, item, count), true)
            row:GetUINodeByName("Price"):SetText(price .. " gold", true)
            DemoShop.goods[#DemoShop.goods + 1] = { id = id, name = name, price = price }
        end
    end
    DemoRows_Arm(list, "DemoShop_OnPick")
    DemoShop.pick = DemoRows_Select(list)
    return #DemoShop.goods
end

function DemoShop_OnPick(index)
    DemoShop.pick = DemoRows_Select(goodsList(), index)
    print("DemoShop: selected " .. DemoShop.goods[index + 1].name)
end

local function setLine(name, text) window():GetUINodeByName(name):SetText(text, true) end

function DemoShop_OnEvent(name)
    local arg = Global:GetEventParam(0)
    if name == "GED_USER_DATA_CHANGED_PROPERTY" then
        if arg ~= tostring(ATTR_GOLD) or not DemoShop.buying then return end
        DemoShop.buying = nil
        local gold = Global:GetPlayerData(ATTR_GOLD)
        setLine("Gold", "Gold " .. gold)
        print("DemoShop: gold " .. gold)
        return
    end
    if name ~= "GED_SHOP_RESULT" then return end
    local cmd = tonumber(Global:GetEventParam(1))
    if cmd == CMD_REFRESH and DemoShop.asked then
        DemoShop.asked = false
        DemoHome_OnClose()
        Global:UIShow(window())
        setLine("Gold", "Gold " .. Global:GetPlayerData(ATTR_GOLD))
        setLine("Result", "")
        local count = fillGoods()
        local names = {}
        for _, g in ipairs(DemoShop.goods) do names[#names + 1] = g.name .. " " .. g.price end
        print("DemoShop: " .. count .. " goods: " .. table.concat(names, ", "))
    elseif cmd == CMD_BUY and DemoShop.buying then
        setLine("Result", arg == "0" and "Bought: " .. DemoShop.buying.name or "Not bought (" .. arg .. ")")
        if arg ~= "0" then DemoShop.buying = nil end
        print("DemoShop: buy result " .. arg)
    end
end

function DemoShop_OnBuy()
    local goods = DemoShop.goods and DemoShop.pick and DemoShop.goods[DemoShop.pick + 1]
    if not goods then return end
    DemoShop.buying = goods
    Global:SendMsgShopBuy(SHOP, CMD_BUY, goods.id)
end

function DemoShop_OnShow() print("DemoShop_OnShow") end

function DemoShop_OnClose() Global:UIHide(window()) end

function DemoShop_OnBack()
    DemoShop_OnClose()
    DemoHome_Show()
end
