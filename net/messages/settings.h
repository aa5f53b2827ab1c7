// Message bodies: cosmetic settings messages.
//
// One struct per message, XNetProto::<CS|SC>_<name>, with its fields in wire
// order; the row table in settings.cpp lists the same fields in the same order.
// Fields start at their defaults (signed -1, unsigned 0, texts empty, lists
// empty); a message object resets its body to them on construction and clear.
//
// Every PktSC_Setting_ reply starts with its result: 0 success.
#pragma once

#include "net/codec.h"

namespace XNetProto {

// One dialogue group of the dialogue list reply.
struct DialogueGroup {
    std::uint8_t tag = 0;
    xlist<std::int32_t, 4> dialogue_ids;

    DialogueGroup() {
        for (auto& id : dialogue_ids.items) id = -1;
    }
};
NET_RECORD_DECL(DialogueGroup);

// One skill's show effect.
struct SkillShowItem {
    std::uint16_t skill_id = 0;  // 0 to 99
    std::int32_t skill_show_id = -1;
};
NET_RECORD_DECL(SkillShowItem);

// One background group's background.
struct BackgroundItem {
    std::int32_t group = -1;  // 0 to 2 are kept
    std::int32_t background_id = -1;
};
NET_RECORD_DECL(BackgroundItem);

// 135 PktCS_Setting_Base
struct CS_Setting_Base {
    session_t session;
    std::int32_t base_id = -1;
};
NET_RECORD_DECL(CS_Setting_Base);

// 136 PktSC_Setting_Base
struct SC_Setting_Base {
    std::int32_t result = -1;
    std::int32_t base_id = -1;
};
NET_RECORD_DECL(SC_Setting_Base);

// 137 PktCS_Setting_Cardback
struct CS_Setting_Cardback {
    session_t session;
    std::int32_t cardback_id = -1;
};
NET_RECORD_DECL(CS_Setting_Cardback);

// 138 PktSC_Setting_Cardback
struct SC_Setting_Cardback {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Setting_Cardback);

// 139 PktCS_Setting_Background
struct CS_Setting_Background {
    session_t session;
    std::int32_t group = -1;
    std::int32_t background_id = -1;
};
NET_RECORD_DECL(CS_Setting_Background);

// 140 PktSC_Setting_Background
struct SC_Setting_Background {
    std::int32_t result = -1;
    std::int32_t group = -1;
    std::int32_t background_id = -1;
};
NET_RECORD_DECL(SC_Setting_Background);

// 141 PktCS_Setting_Dialogue: the dialogue ids chosen for one group.
struct CS_Setting_Dialogue {
    session_t session;
    std::uint8_t group = 0;
    xlist<std::int32_t, 4> dialogue_ids;
};
NET_RECORD_DECL(CS_Setting_Dialogue);

// 142 PktSC_Setting_Dialogue
struct SC_Setting_Dialogue {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Setting_Dialogue);

// 143 PktCS_Setting_Request_Dialogue_List
struct CS_Setting_Request_Dialogue_List {
    session_t session;
};
NET_RECORD_DECL(CS_Setting_Request_Dialogue_List);

// 144 PktSC_Setting_Request_Dialogue_List: group i replaces dialogue group i.
struct SC_Setting_Request_Dialogue_List {
    std::int32_t result = -1;
    xlist<DialogueGroup, 4> groups;
};
NET_RECORD_DECL(SC_Setting_Request_Dialogue_List);

// 145 PktCS_Setting_Rolename
struct CS_Setting_Rolename {
    session_t session;
    xstring role_name;  // UTF-8
};
NET_RECORD_DECL(CS_Setting_Rolename);

// 146 PktSC_Setting_Rolename
struct SC_Setting_Rolename {
    std::int32_t result = -1;
    xstring role_name;
};
NET_RECORD_DECL(SC_Setting_Rolename);

// 147 PktCS_Setting_Portrait
struct CS_Setting_Portrait {
    session_t session;
    std::int32_t portrait_id = -1;
};
NET_RECORD_DECL(CS_Setting_Portrait);

// 148 PktSC_Setting_Portrait
struct SC_Setting_Portrait {
    std::int32_t result = -1;
};
NET_RECORD_DECL(SC_Setting_Portrait);

// 149 PktCS_Setting_Skillshow
struct CS_Setting_Skillshow {
    session_t session;
    std::int32_t skill_show_id = -1;
    std::uint8_t enabled = 0;  // 1 use it, 0 stop using it
};
NET_RECORD_DECL(CS_Setting_Skillshow);

// 150 PktSC_Setting_Skillshow
struct SC_Setting_Skillshow {
    std::int32_t result = -1;
    std::int32_t skill_show_id = -1;
    std::int32_t skill_id = -1;  // 0 to 99
    std::uint8_t enabled = 0;
};
NET_RECORD_DECL(SC_Setting_Skillshow);

// 151 PktCS_Setting_Request_Skillshow_List
struct CS_Setting_Request_Skillshow_List {
    session_t session;
};
NET_RECORD_DECL(CS_Setting_Request_Skillshow_List);

// 152 PktSC_Setting_Request_Skillshow_List
struct SC_Setting_Request_Skillshow_List {
    std::int32_t result = -1;
    xlist<SkillShowItem, 100> items;
};
NET_RECORD_DECL(SC_Setting_Request_Skillshow_List);

// 199 PktCS_QUEST_BACKGROUND: sent after each login.
struct CS_QUEST_BACKGROUND {
    session_t session;
};
NET_RECORD_DECL(CS_QUEST_BACKGROUND);

// 200 PktSC_QUEST_BACKGROUND
struct SC_QUEST_BACKGROUND {
    std::int32_t result = -1;
    xlist<BackgroundItem, 3> backgrounds;
};
NET_RECORD_DECL(SC_QUEST_BACKGROUND);

}  // namespace XNetProto
