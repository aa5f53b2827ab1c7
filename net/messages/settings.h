// Message bodies: cosmetic settings messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in settings.cpp lists the same fields in the same order.
// A struct still without fields is a body not declared yet (its message
// encodes as an empty body).
#pragma once

#include "net/codec.h"

namespace XNetProto {

// 135 PktCS_Setting_Base
struct CS_Setting_Base {};
NET_RECORD_DECL(CS_Setting_Base);

// 136 PktSC_Setting_Base
struct SC_Setting_Base {};
NET_RECORD_DECL(SC_Setting_Base);

// 137 PktCS_Setting_Cardback
struct CS_Setting_Cardback {};
NET_RECORD_DECL(CS_Setting_Cardback);

// 138 PktSC_Setting_Cardback
struct SC_Setting_Cardback {};
NET_RECORD_DECL(SC_Setting_Cardback);

// 139 PktCS_Setting_Background
struct CS_Setting_Background {};
NET_RECORD_DECL(CS_Setting_Background);

// 140 PktSC_Setting_Background
struct SC_Setting_Background {};
NET_RECORD_DECL(SC_Setting_Background);

// 141 PktCS_Setting_Dialogue
struct CS_Setting_Dialogue {};
NET_RECORD_DECL(CS_Setting_Dialogue);

// 142 PktSC_Setting_Dialogue
struct SC_Setting_Dialogue {};
NET_RECORD_DECL(SC_Setting_Dialogue);

// 143 PktCS_Setting_Request_Dialogue_List
struct CS_Setting_Request_Dialogue_List {};
NET_RECORD_DECL(CS_Setting_Request_Dialogue_List);

// 144 PktSC_Setting_Request_Dialogue_List
struct SC_Setting_Request_Dialogue_List {};
NET_RECORD_DECL(SC_Setting_Request_Dialogue_List);

// 145 PktCS_Setting_Rolename
struct CS_Setting_Rolename {};
NET_RECORD_DECL(CS_Setting_Rolename);

// 146 PktSC_Setting_Rolename
struct SC_Setting_Rolename {};
NET_RECORD_DECL(SC_Setting_Rolename);

// 147 PktCS_Setting_Portrait
struct CS_Setting_Portrait {};
NET_RECORD_DECL(CS_Setting_Portrait);

// 148 PktSC_Setting_Portrait
struct SC_Setting_Portrait {};
NET_RECORD_DECL(SC_Setting_Portrait);

// 149 PktCS_Setting_Skillshow
struct CS_Setting_Skillshow {};
NET_RECORD_DECL(CS_Setting_Skillshow);

// 150 PktSC_Setting_Skillshow
struct SC_Setting_Skillshow {};
NET_RECORD_DECL(SC_Setting_Skillshow);

// 151 PktCS_Setting_Request_Skillshow_List
struct CS_Setting_Request_Skillshow_List {};
NET_RECORD_DECL(CS_Setting_Request_Skillshow_List);

// 152 PktSC_Setting_Request_Skillshow_List
struct SC_Setting_Request_Skillshow_List {};
NET_RECORD_DECL(SC_Setting_Request_Skillshow_List);

// 199 PktCS_QUEST_BACKGROUND
struct CS_QUEST_BACKGROUND {};
NET_RECORD_DECL(CS_QUEST_BACKGROUND);

// 200 PktSC_QUEST_BACKGROUND
struct SC_QUEST_BACKGROUND {};
NET_RECORD_DECL(SC_QUEST_BACKGROUND);

}  // namespace XNetProto
