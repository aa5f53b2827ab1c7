-- A patch logic script: its line in the log shows the patch package was read.
function PatchOne_Init()
    print("PatchOne_Init: read from the patch package")
end
