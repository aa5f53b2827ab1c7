// The reply handlers of the player model, one class per server message
// (`PktSC_<name>OpHandler` with a static `handler`), installed into the
// message classes' `s_OpHandler` by `InstallPlayerHandlers`.
//
// Every handler follows one pattern: print "REC [<class>] result = %d" (the
// first 32-bit field of the body) unless its message has another trace, test
// the result (0 is success; on failure the model stays as it was), update the
// model, queue its events, return 0 (go on reading). A handler keeps nothing
// of the message: the object is reused for the next message of its kind.
#pragma once

#include <vector>

#include "net/messages/messages.h"

// X(name) for every server message the player model handles.
#define PLAYER_REPLY_HANDLERS(X)                                                                       \
    X(Get_Item_Pack) X(Item_Change) X(Buy_Skill_Card_Usage) X(Compose_Hero_Card) X(Decompose_Hero_Card) \
    X(Prop_Return) X(Get_Card_Group) X(Save_Card_Group) X(DelCardGroup) X(Req_Cardgroup_Recommend_Info) \
    X(Smile_Cardgroup_Recommend) X(Save_Cardgroup_Recommend) X(Save_Ladder_Card_Group_Index)            \
    PLAYER_DUNGEON_REPLY_HANDLERS(X) PLAYER_COMBAT_REPLY_HANDLERS(X)

// The server-driven battle messages (combat_handlers.cpp).
#define PLAYER_COMBAT_REPLY_HANDLERS(X)                                                                   \
    X(Combat_Enqueue) X(Combat_Dequeue) X(Combat_Skill_End) X(Combat_Deploy_Card) X(Combat_Redeploy_Card) \
    X(Combat_Cancel_Deploy_Card) X(Combat_Blink_Card) X(Combat_Select_Skill) X(Combat_Cancel_Skill)       \
    X(Combat_Add_Skill_Target) X(Combat_Clear_Skill_Target) X(Combat_Operation_Done) X(Combat_Surrender) \
    X(Combat_All_Info) X(Combat_Sync_Status) X(Combat_Makepair) X(Combat_Begin) X(Combat_State_Changed)  \
    X(Combat_End)

// The dungeon replies (copy_handlers.cpp).
#define PLAYER_DUNGEON_REPLY_HANDLERS(X) \
    X(Copy_Info) X(Copy_Save_Card_Group) X(Copy_Reset) X(Copy_Wipeout) X(Copy_Tower_Info) X(Copy_Start) \
    X(Copy_Stop) X(Copy_Giveup)

#define PLAYER_DECLARE_HANDLER(name)                                  \
    struct PktSC_##name##OpHandler {                                  \
        static int handler(PktSC_##name* message, Connector* connector); \
    };
PLAYER_REPLY_HANDLERS(PLAYER_DECLARE_HANDLER)
#undef PLAYER_DECLARE_HANDLER

// Sets every handler above into its message class (again after a patch
// restart is harmless).
void InstallPlayerHandlers();

namespace XNetProto {
struct CopyAward;
}
struct AwardData;
// The award record of a stop or sweep: cleared, the four base values, then
// at most 8 rewards.
void FillAwardData(AwardData& award, const XNetProto::CopyAward& from);
// Ids of the server messages that have a handler installed now.
std::vector<int> InstalledReplyHandlers();
