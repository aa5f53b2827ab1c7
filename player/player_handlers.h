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

// X(name) for every server message the player model handles with a handler
// of its own: the owned items and decks, then the feature slices.
#define PLAYER_REPLY_HANDLERS(X) \
    PLAYER_LOGIN_REPLY_HANDLERS(X) PLAYER_CARD_REPLY_HANDLERS(X) PLAYER_FEATURE_REPLY_HANDLERS(X)

// The login flow (player_login.cpp). The logout reply has none on purpose:
// its arrival ends the connection.
#define PLAYER_LOGIN_REPLY_HANDLERS(X) \
    X(Login_Account)                   \
    X(Reg_User) X(Create_Role) X(Login) X(Get_Player_Data) X(Update_Player_Data) X(Sync_Time) X(Error) X(Debug)

#define PLAYER_CARD_REPLY_HANDLERS(X)                                                                    \
    X(Get_Item_Pack)                                                                                     \
    X(Item_Change)                                                                                       \
    X(Buy_Skill_Card_Usage) X(Compose_Hero_Card) X(Decompose_Hero_Card) X(Prop_Return) X(Get_Card_Group) \
        X(Save_Card_Group) X(DelCardGroup) X(Req_Cardgroup_Recommend_Info) X(Smile_Cardgroup_Recommend)  \
            X(Save_Cardgroup_Recommend) X(Save_Ladder_Card_Group_Index) PLAYER_DUNGEON_REPLY_HANDLERS(X) \
                PLAYER_COMBAT_REPLY_HANDLERS(X)

// The server-driven battle messages (combat_handlers.cpp).
#define PLAYER_COMBAT_REPLY_HANDLERS(X)                                                                  \
    X(Combat_Enqueue)                                                                                    \
    X(Combat_Dequeue)                                                                                    \
    X(Combat_Skill_End) X(Combat_Deploy_Card) X(Combat_Redeploy_Card) X(Combat_Cancel_Deploy_Card)       \
        X(Combat_Blink_Card) X(Combat_Select_Skill) X(Combat_Cancel_Skill) X(Combat_Add_Skill_Target)    \
            X(Combat_Clear_Skill_Target) X(Combat_Operation_Done) X(Combat_Surrender) X(Combat_All_Info) \
                X(Combat_Sync_Status) X(Combat_Makepair) X(Combat_Begin) X(Combat_State_Changed) X(Combat_End)

// The dungeon replies (copy_handlers.cpp).
#define PLAYER_DUNGEON_REPLY_HANDLERS(X) \
    X(Copy_Info)                         \
    X(Copy_Save_Card_Group) X(Copy_Reset) X(Copy_Wipeout) X(Copy_Tower_Info) X(Copy_Start) X(Copy_Stop) X(Copy_Giveup)

#define PLAYER_FEATURE_REPLY_HANDLERS(X)                                                                             \
    X(Friend_Invite)                                                                                                 \
    X(Friend_Response_Invite)                                                                                        \
    X(Friend_List_Invite) X(Friend_List_Friend) X(Friend_Delete) X(Friend_New_Invite_Notify)                         \
        X(Friend_New_Friend_Notify) X(Friend_Remove_Notify) X(Req_Friend_Challenge) X(Cancel_Friend_Challenge)       \
            X(Notify_Friend_Challenge_Info) X(Response_Friend_Challenge) X(Friend_Challenge_Enqueue)                 \
                X(Friend_Challenge_Dequeue) X(Mail_List) X(Mail_New_Notify) X(Mail_Read) X(Mail_Delete_Notify)       \
                    X(Shop_List) X(Shop_Refresh) X(Shop_Buy) X(Prop_Use) X(Prop_Buy) X(Exchange_Giftbag)             \
                        X(Rsp_Charge_Order) X(Task_List) X(Task_Update) X(Task_Complete) X(SignIn) X(SignIn_Info)    \
                            X(Celebrate_List) X(Celebrate_Complete) X(New) X(Setting_Base) X(Setting_Cardback)       \
                                X(Setting_Dialogue) X(Setting_Rolename) X(Setting_Portrait) X(Setting_Background)    \
                                    X(Setting_Skillshow) X(Setting_Request_Dialogue_List)                            \
                                        X(Setting_Request_Skillshow_List) X(QUEST_BACKGROUND) X(SetGuid)             \
                                            X(Ladder_Rank_List) X(Arena_Info) X(Arena_Select_Cards) X(Arena_Giveup)  \
                                                X(Arena_Award) X(Tournament) X(Tournament_Surrender) X(Sgmatch_Info) \
                                                    X(Sgmatch_Reward) X(Sgmatch_Giveup)

// X(name, event, trace) for the replies that only report success: the
// reply line when trace is 1, and on result 0 the event without arguments.
#define PLAYER_EVENT_REPLIES(X)                                                                  \
    X(Mail_Write, GED_SEND_MAIL_SUCESS, 1)                                                       \
    X(Mail_Delete, GED_DELETE_MAIL_SUCESS, 1)                                                    \
    X(Use_Gold_Hand, GED_USE_GOLDHAND_SUCCESS, 0) X(Arena_Select_Skills, GED_ARENA_SKILL_END, 1) \
        X(Buy_Ticket, GED_BUY_TICKET_SUCESS, 1)

#define PLAYER_DECLARE_HANDLER(name)                                     \
    struct PktSC_##name##OpHandler {                                     \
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
