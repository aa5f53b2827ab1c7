/*
 * Pairs a test on combat replies with the snapshot request that follows a positive answer.
 */
#include "net/messages/combat_resync.h"

namespace net {

std::unique_ptr<PktCS_Combat_All_Info> newCombatResyncRequest(const XNetProto::session_t& session) {
    auto m = std::make_unique<PktCS_Combat_All_Info>();
    m->body.session = session;
    m->body.round = -1;
    m->body.state_id = -1;
    return m;
}

bool combatReplyAsksResync(int message_id, std::int32_t result) {
    switch (static_cast<MsgId>(message_id)) {
        // Skill_End falls through to the next label's return, so a result of 5 gives false here
        // but true for the four card replies below.
        case MsgId::PktSC_Combat_Skill_End:
        case MsgId::PktSC_Combat_Operation_Done: return result == 29 || result == 30;
        case MsgId::PktSC_Combat_Deploy_Card:
        case MsgId::PktSC_Combat_Redeploy_Card:
        case MsgId::PktSC_Combat_Cancel_Deploy_Card:
        case MsgId::PktSC_Combat_Blink_Card: return result != 0;
        default: return false;
    }
}

}  // namespace net
