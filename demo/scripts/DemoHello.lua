-- Second demo logic script: runs after DemoMain (table order) and reads what
-- the first one left behind.

function DemoHello_Init()
    print("DemoHello_Init: DemoMain has started " .. (DemoMain and DemoMain.startups or 0) .. " time(s)")
    Global:PushEvent("DEMO_LOGIC_READY", "DemoHello")
end
