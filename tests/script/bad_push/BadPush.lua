-- A logic script with a wrong argument: a table where an event name belongs.
function BadPush_Init()
    Global:PushEvent({})
end
