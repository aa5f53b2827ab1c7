/*
 * Gives the cosmetic settings messages their wire layout, one table per struct. Requests put the
 * session first and replies put the result first. The three list replies follow their result with
 * a list of small structs, whose own tables come first below. Field order differs between related
 * messages: the single skill show reply sends skill_show_id before a four-byte skill_id, while a
 * list item sends a two-byte skill_id first, so one table cannot stand in for the other.
 */
#include "net/messages/settings.h"

namespace XNetProto {

// This table lays out each group in the dialogue list reply, so a row added here changes up to
// four places in that message. The request that sets one group has its own table with the same
// shape, a one-byte number and then the ids.
NET_RECORD_BEGIN(DialogueGroup)
NET_FIELD(tag)
NET_FIELD(dialogue_ids)
NET_RECORD_END()

NET_RECORD_BEGIN(SkillShowItem)
NET_FIELD(skill_id)
NET_FIELD(skill_show_id)
NET_RECORD_END()

NET_RECORD_BEGIN(BackgroundItem)
NET_FIELD(group)
NET_FIELD(background_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Base)
NET_FIELD(session)
NET_FIELD(base_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Base)
NET_FIELD(result)
NET_FIELD(base_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Cardback)
NET_FIELD(session)
NET_FIELD(cardback_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Cardback)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Background)
NET_FIELD(session)
NET_FIELD(group)
NET_FIELD(background_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Background)
NET_FIELD(result)
NET_FIELD(group)
NET_FIELD(background_id)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Dialogue)
NET_FIELD(session)
NET_FIELD(group)
NET_FIELD(dialogue_ids)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Dialogue)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Request_Dialogue_List)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Request_Dialogue_List)
NET_FIELD(result)
NET_FIELD(groups)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Rolename)
NET_FIELD(session)
NET_FIELD(role_name)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Rolename)
NET_FIELD(result)
NET_FIELD(role_name)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Portrait)
NET_FIELD(session)
NET_FIELD(portrait_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Portrait)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Skillshow)
NET_FIELD(session)
NET_FIELD(skill_show_id)
NET_FIELD(enabled)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Skillshow)
NET_FIELD(result)
NET_FIELD(skill_show_id)
NET_FIELD(skill_id)
NET_FIELD(enabled)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Setting_Request_Skillshow_List)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Setting_Request_Skillshow_List)
NET_FIELD(result)
NET_FIELD(items)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_QUEST_BACKGROUND)
NET_FIELD(session)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_QUEST_BACKGROUND)
NET_FIELD(result)
NET_FIELD(backgrounds)
NET_RECORD_END()

}  // namespace XNetProto
