-- Second demo logic script: runs after DemoMain (table order) and reads what
-- the first one left behind.

-- The functions each class table offers the scripts, sorted.
local function functionNames(tbl)
    local names = {}
    for k, v in pairs(tbl) do
        if type(k) == "string" and type(v) == "function" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "." then
            names[#names + 1] = k
        end
    end
    table.sort(names)
    return table.concat(names, " ")
end

function DemoHello_Init()
    print("DemoHello_Init: DemoMain has started " .. (DemoMain and DemoMain.startups or 0) .. " time(s)")
    for _, name in ipairs({"Global", "Combat", "GameState", "TalkingData", "ZunSdk", "Global_platform"}) do
        print("DemoHello_Init: " .. name .. ": " .. functionNames(_G[name]))
    end
    Global:PushEvent("DEMO_LOGIC_READY", "DemoHello")
end
