// Cosmetic settings, dialogue groups, skill shows, the beginner guide and
// the name checks: the slices, their request builders and their replies.
#include "core/base/game_event_table.h"
#include "core/resources/codec/method.h"
#include "core/tab/game_table_manager.h"
#include "net/messages/messages.h"
#include "player/command_table.h"
#include "player/handler_util.h"
#include "player/player_card_data.h"
#include "player/player_data.h"
#include "player/player_handlers.h"
#include "player/player_text.h"

using player::num;
using player::printReply;

namespace {

// Handles the player's cosmetic choices, dialogue groups, skill shows, guide progress and name
// checks. A setting request changes nothing in the model by itself; for backgrounds, skill shows
// and dialogue lists, the accepted reply writes the values through the bounded setters here.
// Setting replies share one path that pushes either an error event or, after the change, a success
// event. Guide progress works the other way round: the step is stored locally first and then sent.
// The two name checks count characters in different encodings, so each needs its text in the right
// one.
CPlayerData& model() { return *CPlayerData::SharedData(); }

// Index of the game table whose row count limits the skill show ids that InitItemSkillShow
// accepts.
constexpr int kSkillShowTable = 55;
// Keeps the counter between 0 and 999, so the step sent for a guide point stays less than 1000
// above the current step.
constexpr int kGuideCounterWrap = 1000;

bool dialogueGroup(int g) { return g >= 0 && g < 4; }

bool fullWidthLead(unsigned char c) { return c == 0xA1 || c == 0xA3; }

// Every setting reply: refused, the error event and nothing else; accepted,
// the reply's own change and the success event.
template <class Pkt, class Apply>
int settingReply(Pkt* m, Apply apply) {
    // The result is copied out once because it decides the branch and is also the error event's
    // argument.
    const int result = m->body.result;
    printReply<Pkt>(result);
    if (result != 0) {
        CPlayerData::PushEvent(GED_SETTING_ERROR, {num(result)});
        return 0;
    }
    // The model is changed before the success event is pushed, so a listener that reads it finds
    // the new value.
    apply(m->body);
    CPlayerData::PushEvent(GED_SETTING_SUCCESS);
    return 0;
}

// For replies that need no model change: the events are still pushed, but the new value is not
// stored here.
auto nothing = [](const auto&) {};

}  // namespace

void CPlayerData::SetBackGroud(int group, int id) {
    // Groups 0 to 2 exist. Group numbers also arrive in replies, so one outside the range is
    // ignored, not indexed.
    if (group >= 0 && group < 3) m_backgrounds[group] = id;
}

void CPlayerData::AddTemDialogueToGroup(int group) {
    // Appends a copy of the temporary list. The group's old entries stay, and so does the
    // temporary list, so a second call adds the same ids again.
    if (dialogueGroup(group))
        m_dialogueGroups[group].insert(m_dialogueGroups[group].end(), m_tempDialogues.begin(), m_tempDialogues.end());
}

void CPlayerData::AddDialogueToGroup(int group, int id) {
    if (dialogueGroup(group)) m_dialogueGroups[group].push_back(id);
}

void CPlayerData::ClearDialogueGroup(int group) {
    if (dialogueGroup(group)) m_dialogueGroups[group].clear();
}

int CPlayerData::GetDialogueSize(int group) const {
    return dialogueGroup(group) ? static_cast<int>(m_dialogueGroups[group].size()) : 0;
}

int CPlayerData::GetDialogueIdByIndex(int group, unsigned index) const {
    // The group is checked first because the size test indexes by it. Callers get -1 both for a
    // bad group and for an index past the end.
    if (!dialogueGroup(group) || index >= m_dialogueGroups[group].size()) return -1;
    return m_dialogueGroups[group][index];
}

void CPlayerData::InitItemSkillShow(unsigned slot, int showId) {
    const LoadTable* table = CGameTableManager::SharedManager()->GetTableData(kSkillShowTable);
    // The row count comes from the loaded table, so without the table no show can be stored. A
    // slot or show id past its limit leaves the old entry in place.
    if (!table || slot >= static_cast<unsigned>(kSkillShows) || showId >= table->GetRowCount()) return;
    m_skillShows[slot] = showId;
}

void CPlayerData::setBeginnerGuidFinish(int step, bool send) {
    // The counter belongs to one step. Moving to another step restarts it, while setting the same
    // step again lets it run on.
    if (step != m_guideStep) m_guideCounter = 0;
    m_guideStep = step;
    // With send false the step changes locally and the server is not told.
    if (send) sendMsgGuide();
}

// ------------------------------------------------------------- requests

int CPlayerData::SendMsgSystemSetting(SETTING_CMD cmd, int value, const std::string& text) {
    using Send = int (*)(int, const std::string&);
    // The table is built once. Its lambdas capture nothing, which lets them convert to the plain
    // Send pointer type, so all inputs must come in as arguments. Rows with nullptr have no
    // builder.
    static const player::CommandRow<Send> rows[] = {
        {SETTING_CMD_BASE,
         [](int v, const std::string&) {
             return player::SendRequest<PktCS_Setting_Base>([&](auto& m) { m.base_id = v; });
         }},
        {SETTING_CMD_CARDBACK,
         [](int v, const std::string&) {
             return player::SendRequest<PktCS_Setting_Cardback>([&](auto& m) { m.cardback_id = v; });
         }},
        {2, nullptr},
        {SETTING_CMD_DIALOGUE,
         [](int v, const std::string&) {
             return player::SendRequest<PktCS_Setting_Dialogue>([&](auto& m) {
                 // For this command the value is a group number, and it is cut to one byte. The
                 // dialogue ids come from the model's temporary list, so that list must be filled
                 // before the call.
                 m.group = static_cast<std::uint8_t>(v);
                 for (int id : CPlayerData::SharedData()->m_tempDialogues)
                     if (!m.dialogue_ids.push_back(id)) break;
             });
         }},
        {4, nullptr},
        {SETTING_CMD_ROLENAME,
         [](int, const std::string& t) {
             // The name is converted before the request is built, and the callback captures it by
             // reference.
             const std::string name = player::toUtf8(t);
             return player::SendRequest<PktCS_Setting_Rolename>([&](auto& m) { player::copyUtf8(m.role_name, name); });
         }},
        {SETTING_CMD_PORTRAIT,
         [](int v, const std::string&) {
             return player::SendRequest<PktCS_Setting_Portrait>([&](auto& m) { m.portrait_id = v; });
         }},
    };
    // cref passes the text on as a reference wrapper, which converts back to the const reference
    // that Send expects.
    return player::runCommand(rows, cmd, value, std::cref(text));
}

int CPlayerData::SendMsgSetBackGround(int group, int id) {
    // The send result is not passed on: callers get 0 either way. The model's background changes
    // when the reply is accepted.
    player::SendRequest<PktCS_Setting_Background>([&](auto& m) {
        m.group = group;
        m.background_id = id;
    });
    return 0;
}

int CPlayerData::SendMsgGetBackGround() {
    player::SendRequest<PktCS_QUEST_BACKGROUND>([](auto&) {});
    return 0;
}

int CPlayerData::SendMsgSettingSkillShow(int showId, bool enabled) {
    return player::SendRequest<PktCS_Setting_Skillshow>([&](auto& m) {
        m.skill_show_id = showId;
        // The flag travels as a number, 1 for on and 0 for off.
        m.enabled = enabled ? 1 : 0;
    });
}

int CPlayerData::sendMsgGuide() {
    return player::SendRequest<PktCS_SetGuid>([&](auto& m) { m.guide_step = m_guideStep; });
}

int CPlayerData::sendBeginnerGuidBuriedPoint(const std::string& point) {
    // The counter moves before it is used, so the first point after a step change is sent as step
    // + 1. With step 2000, the first three points go out as 2001, 2002 and 2003, and m_guideStep
    // itself stays 2000.
    m_guideCounter = (m_guideCounter + 1) % kGuideCounterWrap;
    return player::SendRequest<PktCS_SetGuid>([&](auto& m) {
        m.guide_step = m_guideStep + m_guideCounter;
        m.point_name.copy_from(point.c_str());
    });
}

// ------------------------------------------------------------- name checks

bool CPlayerCardData::CheckUserName(const char* name, int& count) {
    count = 0;
    // A null or empty name is invalid, with a count of 0.
    if (!name || !*name) return false;
    bool valid = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p;) {
        // Counting goes on after a bad character, so count covers the whole name even when the
        // answer is false.
        ++count;
        if (*p < 0x80) {
            const unsigned char c = *p++;
            // Of the single-byte characters, ASCII letters, digits and the space are accepted.
            const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
            valid = valid && ok;
            continue;
        }
        // A byte of 0x80 or more starts a two-byte character, counted once. The bytes 41 62 B0 A1
        // give count 3 and pass; A3 C1 gives count 1 and fails on its lead byte.
        valid = valid && !fullWidthLead(*p);
        // Stepping two bytes here would jump over the terminating zero. The cut character has
        // already been counted.
        if (!p[1]) break;  // a lead byte just before the end
        p += 2;
    }
    return valid;
}

bool CPlayerCardData::CheckSpecialChar(const char* text, int& count) {
    count = 0;
    // Null passes here, unlike in CheckUserName: there is no character to object to.
    if (!text) return true;
    const std::string s(text);
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < s.size();) {
        // The lead byte gives the length of a UTF-8 character. The bytes 61 C3 A9 E4 B8 AD split
        // into lengths 1, 2 and 3, so count is 3. A stray continuation byte is taken alone as one
        // character.
        std::size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        // Shortens a character cut off at the end, so that i stops exactly at the size of the
        // text.
        n = std::min(n, s.size() - i);
        chars.push_back(s.substr(i, n));
        i += n;
    }
    // Set before the check below, so the caller has the full count even when the text is refused.
    count = static_cast<int>(chars.size());
    for (const std::string& ch : chars) {
        std::string local;
        eng::CMethod::utf8_to_mbcs(ch, local);
        // The lead byte is meaningful only in the local encoding, hence the conversion per
        // character. Results shorter than two bytes cannot be double-byte characters and pass.
        if (local.size() >= 2 && fullWidthLead(static_cast<unsigned char>(local[0]))) return false;
    }
    return true;
}

// ------------------------------------------------------------- replies

int PktSC_Setting_BaseOpHandler::handler(PktSC_Setting_Base* m, Connector*) { return settingReply(m, nothing); }
int PktSC_Setting_CardbackOpHandler::handler(PktSC_Setting_Cardback* m, Connector*) { return settingReply(m, nothing); }
int PktSC_Setting_DialogueOpHandler::handler(PktSC_Setting_Dialogue* m, Connector*) { return settingReply(m, nothing); }
int PktSC_Setting_RolenameOpHandler::handler(PktSC_Setting_Rolename* m, Connector*) { return settingReply(m, nothing); }
int PktSC_Setting_PortraitOpHandler::handler(PktSC_Setting_Portrait* m, Connector*) { return settingReply(m, nothing); }

int PktSC_Setting_BackgroundOpHandler::handler(PktSC_Setting_Background* m, Connector*) {
    // The group and id come from the reply, not from the request, so the model takes what the
    // server confirmed.
    return settingReply(m, [](const auto& b) { model().SetBackGroud(b.group, b.background_id); });
}

int PktSC_Setting_SkillshowOpHandler::handler(PktSC_Setting_Skillshow* m, Connector*) {
    // A negative skill id turns into a very large unsigned slot, which InitItemSkillShow refuses.
    return settingReply(
        m, [](const auto& b) { model().InitItemSkillShow(static_cast<unsigned>(b.skill_id), b.skill_show_id); });
}

int PktSC_Setting_Request_Dialogue_ListOpHandler::handler(PktSC_Setting_Request_Dialogue_List* m, Connector*) {
    return settingReply(m, [](const auto& b) {
        for (std::size_t g = 0; g < b.groups.size(); ++g) {
            // Each listed group is replaced, so repeating the reply adds no duplicates. Groups
            // missing from the reply keep their entries, and those past the fourth are ignored by
            // both calls.
            model().ClearDialogueGroup(static_cast<int>(g));
            for (std::int32_t id : b.groups[g].dialogue_ids) model().AddDialogueToGroup(static_cast<int>(g), id);
        }
    });
}

int PktSC_Setting_Request_Skillshow_ListOpHandler::handler(PktSC_Setting_Request_Skillshow_List* m, Connector*) {
    return settingReply(m, [](const auto& b) {
        // Updates the listed slots one by one; slots that are not listed keep their show.
        for (const auto& item : b.items) model().InitItemSkillShow(item.skill_id, item.skill_show_id);
    });
}

int PktSC_QUEST_BACKGROUNDOpHandler::handler(PktSC_QUEST_BACKGROUND* m, Connector*) {
    const auto& b = m->body;
    printReply<PktSC_QUEST_BACKGROUND>(b.result);
    // A refused reply carries no backgrounds: the chosen ones stay.
    if (b.result != 0) return 0;
    // Unlike the setting replies, this one pushes no event; readers find the new values in the
    // model.
    for (const auto& item : b.backgrounds) model().SetBackGroud(item.group, item.background_id);
    return 0;
}

// The step is already stored when the request is sent, so the reply has nothing to add.
int PktSC_SetGuidOpHandler::handler(PktSC_SetGuid*, Connector*) { return 0; }
