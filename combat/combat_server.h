// The combat side of the game server's combat messages. The message
// handlers decode the bodies, call these, and do the rest themselves
// (changing game state, storing awards, the player data's battle number).
#pragma once

#include <cstdint>

#include "net/messages/combat.h"

namespace battle {

class pvp;

// The running server-driven battle, or null.
pvp* current_pvp();

// Begin: creates the server-driven battle and fills both camps. False when
// it was ignored (a server-driven kind is already set, or the kind is not a
// server kind); the handler then does not change to the combat state.
bool combat_begin(const XNetProto::SC_Combat_Begin& msg);

// State changes: queued on a server-driven battle only; a battle with a
// current state (or one that began and has none yet) replays next frame.
void combat_state_changed(const XNetProto::SC_Combat_State_Changed& msg);

enum class rebuild_result : int {
    rebuilt = 0,  // the handler enters the combat state (or it was current)
    ignored = 1,  // nothing to do (result 32, no running battle, unknown state)
    failed = 2,   // the handler arms the acknowledge-finish event
};
// Snapshot: ends the old battle and rebuilds it from the message. When the
// combat game state is already current the scene is told to renew.
rebuild_result combat_rebuild(const XNetProto::SC_Combat_All_Info& msg, bool combat_state_current);

// End: decides the battle; before `begin` ran it asks for the snapshot
// instead. False when it resynchronised or no battle runs.
bool combat_server_end(const XNetProto::SC_Combat_End& msg);

// An operation's reply: a refusal that calls for the snapshot sends the
// request; a refused skill selection or target undoes it locally. True when
// the reply changed anything.
bool combat_reply(int message_id, int32_t result, int32_t target_id = 0);

// Asks for the snapshot of the running server-driven battle.
void combat_request_resync();

}  // namespace battle
