// The Lua 5.1 C API and tolua++, included the one way every file of the game
// uses them (the Debian headers are plain C).
#pragma once

extern "C" {
#include <lua5.1/lua.h>
#include <lua5.1/lauxlib.h>
#include <lua5.1/lualib.h>
}
#include <tolua++.h>
