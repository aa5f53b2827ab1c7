/*
 * Gives each mail struct its wire layout, one table per struct and one row per member. The rows
 * name members without widths, so mail_type is one byte in the list messages but four inside a
 * MailItem. Messages that nest a struct, such as the new-mail notice, spend a single row on it.
 */
#include "net/messages/mail.h"

namespace XNetProto {

// Swapping two rows moves data: mail_id fills bytes 0 to 7, ref_id 8 to 15, extra 16 to 19.
NET_RECORD_BEGIN(MailItem)
NET_FIELD(mail_id)
NET_FIELD(ref_id)
NET_FIELD(extra)
NET_FIELD(text_1)
NET_FIELD(text_2)
NET_FIELD(mail_type)
NET_FIELD(number_1)
NET_FIELD(number_2)
NET_FIELD(unread)
NET_RECORD_END()

NET_RECORD_BEGIN(MailAffixItem)
NET_FIELD(item_key)
NET_FIELD(count)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Mail_List)
NET_FIELD(session)
NET_FIELD(mail_type)
NET_FIELD(range_begin)
NET_FIELD(range_size)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_List)
NET_FIELD(result)
NET_FIELD(mail_type)
NET_FIELD(range_begin)
NET_FIELD(range_size)
NET_FIELD(mails)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Mail_Write)
NET_FIELD(session)
NET_FIELD(to_id)
NET_FIELD(text_1)
NET_FIELD(text_2)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_Write)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_New_Notify)
NET_FIELD(mail)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Mail_Read)
NET_FIELD(session)
NET_FIELD(mail_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_Read)
NET_FIELD(result)
NET_FIELD(mail_id)
NET_FIELD(content)
NET_FIELD(affix_1)
NET_FIELD(affix_2)
NET_FIELD(affix_3)
NET_FIELD(affix_4)
NET_FIELD(affix_5)
NET_FIELD(affix_6)
NET_FIELD(affix_items)
NET_RECORD_END()

NET_RECORD_BEGIN(CS_Mail_Delete)
NET_FIELD(session)
NET_FIELD(mail_id)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_Delete)
NET_FIELD(result)
NET_RECORD_END()

NET_RECORD_BEGIN(SC_Mail_Delete_Notify)
NET_FIELD(mail_id)
NET_RECORD_END()

}  // namespace XNetProto
