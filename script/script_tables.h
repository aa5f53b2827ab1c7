// The game's script tables ("Global", "Combat", "GameState", "TalkingData")
// and what is registered into them.
#pragma once

struct lua_State;

namespace script {

// Declares the table usertypes, enters each class table in the root module
// and registers the functions built so far. Safe to run again on the same
// state: each entry is replaced by the same function.
void registerTables(lua_State* L);

}  // namespace script
