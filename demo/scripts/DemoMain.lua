-- Demo logic script. The start-up runs this file, then DemoMain_Init(),
-- before it queues GED_APPLICATION_INITED. Globals survive a patch restart,
-- so the script counts its start-ups and registers its own events once.

DemoMain = DemoMain or { startups = 0 }

function DemoMain_Init()
    DemoMain.startups = DemoMain.startups + 1
    if DemoMain.startups == 1 then
        Global:NewCommandRegister("DEMO_LOGIC_READY")
        Global:NewCommandRegister("DEMO_TICK")
    end
    print("DemoMain_Init: start-up " .. DemoMain.startups .. ", game state " .. GameState:GetGameState()
        .. ", " .. cjson.encode({ script = "DemoMain", ok = true }))
    -- Queued now, delivered in this frame before GED_APPLICATION_INITED.
    Global:PushEvent("DEMO_LOGIC_READY", "DemoMain", tostring(DemoMain.startups))
    -- Queued by the event bus half a second later.
    Global:AddDelayGroupCommand("demo_tick", 0.5, "DEMO_TICK", "half a second later")
    -- A file that is no sound: logged, silent, and the run goes on. (The
    -- title plays the keyed effect once the sound keys are read, and starts
    -- the music with DEMO_TICK.)
    Global:PlayEffect("broken.wav")
end
