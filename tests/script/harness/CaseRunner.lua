-- The shared runner of the script test cases. Every case file hands a table
-- of cases to Harness.run; the test program reads Harness.results and
-- Harness.boxes after the start-up.
--
-- A case is {name = ..., run = function() ... end} and one of
--   expect = v    run() returns v (compared by tostring)
--   error = text  run() raises; the message, after the chunk and line the
--                 interpreter puts in front, is exactly text
--   box = text    run() shows a box with this text (a box no case names
--                 fails the test)
Harness = Harness or {}
Harness.results = {}
Harness.boxes = {}
Harness.round = (Harness.round or 0) + 1

local function describe(v)
    if type(v) == "string" then return string.format("%q", v) end
    return tostring(v)
end

function Harness.run(suite, cases)
    for _, case in ipairs(cases) do
        local ok, got = pcall(case.run)
        local pass, detail
        if case.error ~= nil then
            local message = ok and nil or tostring(got):gsub("^[^\n]-:%d+: ", "", 1)
            pass = not ok and message == case.error
            detail = ok and "no error" or ("error " .. describe(message))
        elseif not ok then
            pass, detail = false, "error " .. tostring(got)
        elseif case.expect ~= nil then
            pass = tostring(got) == tostring(case.expect)
            detail = "got " .. describe(got) .. ", want " .. describe(case.expect)
        else
            pass, detail = true, ""
        end
        if case.box then Harness.boxes[#Harness.boxes + 1] = case.box end
        Harness.results[#Harness.results + 1] = {
            name = suite .. "/" .. case.name .. " (round " .. Harness.round .. ")",
            pass = pass,
            detail = detail,
        }
    end
end

-- The function names of a class table, sorted, joined by spaces.
function Harness.names(tbl)
    local names = {}
    for k, v in pairs(tbl) do
        if type(k) == "string" and type(v) == "function" and k:sub(1, 2) ~= "__" and k:sub(1, 1) ~= "." then
            names[#names + 1] = k
        end
    end
    table.sort(names)
    return table.concat(names, " ")
end

function CaseRunner_Init() end
