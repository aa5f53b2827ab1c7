// Resynchronising a server-driven combat.
//
// When the server refuses a combat operation, the client throws its local view
// away and asks for the full snapshot: PktCS_Combat_All_Info with round and
// state id -1. The reply handlers (the deploy, redeploy, cancel, blink,
// skill-end and done replies) decide with combatReplyAsksResync whether their
// result calls for it, and send the request built here.
#pragma once

#include <memory>

#include "net/messages/messages.h"

namespace net {

// The snapshot request for the given session: round -1, state id -1.
std::unique_ptr<PktCS_Combat_All_Info> newCombatResyncRequest(const XNetProto::session_t& session);

// Whether a combat operation reply with this result is a refusal that asks
// for the snapshot. Skill-end and done replies refuse with 29 or 30; the
// deploy, redeploy, cancel and blink replies with any non-zero result. Every
// other message id answers false. The handlers add their own conditions (most
// resynchronise only while a combat exists).
bool combatReplyAsksResync(int message_id, std::int32_t result);

}  // namespace net
