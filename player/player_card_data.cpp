/*
 * Keeps the player's owned items, decks, skill groups and per-mode defaults in memory and builds
 * the requests that load or change them. Owned items sit in one list per kind, with skills under
 * kind 1. An edited deck is collected in temporary build lists, which the save requests read and
 * the two "push" methods then move into a slot and empty. So a save has to be sent before its
 * push, and the deck save also leaves the name that the push will use. Pointers returned by the
 * lookups point into these containers and may dangle once entries are added or removed.
 */
#include "player/player_card_data.h"

#include <algorithm>

#include "core/resources/codec/method.h"
#include "core/tab/game_table_manager.h"
#include "net/messages/messages.h"
#include "player/player_data.h"

namespace {

CPlayerCardData* g_cards = nullptr;

// The tenth cell of an "itemskill" row: negative for a free skill.
constexpr int kFreeSkillColumn = 9;

std::string toUtf8(const std::string& gbk) {
    std::string out;
    eng::CMethod::mbcs_to_utf8(gbk, out);
    return out;
}

// A UTF-8 text into a message text, cut before a character that would not
// fit whole.
void copyUtf8(xstring& field, const std::string& text) {
    std::size_t n = std::min<std::size_t>(text.size(), xstring::kMaxLength);
    // text[n] is the first byte left out. If it continues a character, n moves back to that
    // character's start. With a limit of 4 and two three-byte characters, n goes from 4 to 3 and
    // just the first character is kept.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    field.copy_from(text.substr(0, n).c_str());
}

}  // namespace

CPlayerCardData* CPlayerCardData::Shared() {
    // Created on first use, so a call after PurgeShared starts again with a new, empty object.
    if (!g_cards) g_cards = new CPlayerCardData();
    return g_cards;
}

void CPlayerCardData::PurgeShared() {
    CPlayerCardData* c = g_cards;
    // Cleared before release(), so code that runs during the release cannot get the old object
    // through the global.
    g_cards = nullptr;
    if (c) c->release();
}

CPlayerCardData::CPlayerCardData() { ResetData(); }

// The constructor runs this as well, which is what gives the two default arrays their starting
// zeros.
void CPlayerCardData::ResetData() {
    for (auto& list : m_items) list.clear();
    m_recommended.clear();
    m_buildCards.clear();
    m_buildSkills.clear();
    m_obtained.clear();
    m_skillGroups.clear();
    for (auto& v : m_defaultDeck) v = 0;
    for (auto& v : m_defaultSkillType) v = 0;
}

// ------------------------------------------------------------- owned items

int CPlayerCardData::GetCardCount(int kind, int distinct) const {
    // -1 marks an invalid kind and so differs from 0, a valid kind with nothing in it.
    if (!validKind(kind)) return -1;
    // Entries held 2 and 3 times count as 2 when `distinct` is set and as 5 otherwise.
    if (distinct) return static_cast<int>(m_items[kind].size());
    int sum = 0;
    for (const sCardInfo& c : m_items[kind]) sum += c.count;
    return sum;
}

// The pointer leads into a vector, so adding or removing an item of this kind can make it invalid.
sCardInfo* CPlayerCardData::GetCard(int kind, int index) {
    if (!validKind(kind) || index < 0 || index >= static_cast<int>(m_items[kind].size())) return nullptr;
    return &m_items[kind][static_cast<std::size_t>(index)];
}

sCardInfo* CPlayerCardData::GetCardByID(int kind, int id) {
    const int i = GetCardIndexById(kind, id);
    return i < 0 ? nullptr : &m_items[kind][static_cast<std::size_t>(i)];
}

int CPlayerCardData::GetCardIndexById(int kind, int id) const {
    if (!validKind(kind)) return -1;
    const auto& list = m_items[kind];
    // The first match wins, which matters because AddCard does not check whether an id is already
    // in the list.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return -1;
}

int CPlayerCardData::GetCardSortIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(m_sortIndex.size())) return -1;
    return m_sortIndex[static_cast<std::size_t>(index)];
}

void CPlayerCardData::RemoveAllCards(int kind) {
    if (!validKind(kind)) return;
    m_items[kind].clear();
    // The obtained marks go with kind 0, the kind for which AddCard sets them.
    if (kind == 0) m_obtained.clear();
}

void CPlayerCardData::RemoveCardByIndex(int kind, int index) {
    if (!validKind(kind) || index < 0 || index >= static_cast<int>(m_items[kind].size())) return;
    auto& list = m_items[kind];
    // Must come before the erase, since the id is read from the entry about to go.
    SetCardObtainStatus(list[static_cast<std::size_t>(index)].id, 0);
    list.erase(list.begin() + index);
}

// An unknown id gives index -1, which RemoveCardByIndex rejects, so nothing happens.
void CPlayerCardData::RemoveCardByID(int kind, int id) { RemoveCardByIndex(kind, GetCardIndexById(kind, id)); }

// Appends a new entry without merging counts. Use CardChange to update an item that is already
// held.
void CPlayerCardData::AddCard(int kind, int id, int count, int time, int extra) {
    if (!validKind(kind)) return;
    m_items[kind].push_back(sCardInfo{id, count, time, extra});
    if (kind == 0) SetCardObtainStatus(id, 1);
}

// Applies an item change, with kind and id unpacked from the key. `count` is the new total and not
// a difference: holding 3 and receiving 1 leaves 1.
void CPlayerCardData::CardChange(std::int32_t key, int count, int time, int extra) {
    const int kind = KindOfKey(key);
    if (!validKind(kind)) return;
    const int id = IdOfKey(key);
    const int index = GetCardIndexById(kind, id);
    if (index >= 0) {
        // A count of 0 removes the entry, except for kind 7, whose entries stay and take the new
        // time and extra values.
        if (count != 0 || kind == 7) {
            sCardInfo& c = m_items[kind][static_cast<std::size_t>(index)];
            c.count = count;
            c.time = time;
            c.extra = extra;
        } else {
            RemoveCardByIndex(kind, index);
        }
        return;
    }
    m_items[kind].push_back(sCardInfo{id, count, time, extra});
    SetCardObtainStatus(id, 1);
}

// Being in the map is what means obtained. Setting 1 twice changes nothing, and a status other
// than 0 or 1 is ignored.
void CPlayerCardData::SetCardObtainStatus(int id, int status) {
    if (status == 1)
        m_obtained.emplace(id, 1);
    else if (status == 0)
        m_obtained.erase(id);
}

int CPlayerCardData::GetCardObtainStatus(int id) const { return m_obtained.count(id) ? 1 : 0; }

// ------------------------------------------------------------- skills

bool CPlayerCardData::IsSkillFree(int skillId) const {
    const LoadTable* table = CGameTableManager::SharedManager()->GetTableData("itemskill");
    if (!table) return false;
    const TabEleData* row = table->GetFieldDataById(skillId);
    // A skill without a row, like one without the table, counts as not free and so needs a
    // purchase.
    return row && table->GetInt(row, kFreeSkillColumn) < 0;
}

sCardInfo* CPlayerCardData::skillEntry(int skillId) { return GetCardByID(1, skillId); }

void CPlayerCardData::expire(sCardInfo& entry) const {
    // An end time equal to the current time has already run out: 1000 becomes 0 at 1000 but stays
    // at 999. Zero and negative times are left alone. Expiry is applied when an entry is read, so
    // callers use this before looking at `time`.
    if (entry.time > 0 && entry.time <= CPlayerData::SharedData()->GetCurTime()) entry.time = 0;
}

// Returns -1 for a free skill, 0 for one not held or run out, and otherwise the stored end time.
int CPlayerCardData::GetSkillBuyTM(int skillId) {
    if (IsSkillFree(skillId)) return -1;
    sCardInfo* e = skillEntry(skillId);
    if (!e) return 0;
    expire(*e);
    return e->time;
}

int CPlayerCardData::GetSkillBuyCount(int skillId) const {
    if (IsSkillFree(skillId)) return -1;
    const int i = GetCardIndexById(1, skillId);
    // The uses bought are held in `extra`; `count` plays no part here.
    return i < 0 ? 0 : m_items[1][static_cast<std::size_t>(i)].extra;
}

bool CPlayerCardData::IsSkillEnabled(int skillId) {
    if (IsSkillFree(skillId)) return true;
    sCardInfo* e = skillEntry(skillId);
    if (!e) return false;
    expire(*e);
    // Either is enough: time left, or uses left. A skill whose time has run out but with an
    // `extra` of 2 is still enabled.
    return e->time != 0 || e->extra > 0;
}

// ------------------------------------------------------------- lottery

int CPlayerCardData::GetLottery(int index) const {
    if (index < 0 || index >= static_cast<int>(m_lottery.size())) return -1;
    return m_lottery[static_cast<std::size_t>(index)];
}

void CPlayerCardData::AddLottery(std::int32_t key) {
    // The key is stored whole, with kind and id still packed; only its kind is checked.
    if (validKind(KindOfKey(key))) m_lottery.push_back(key);
}

// ------------------------------------------------------------- decks

CGroupInfo* CPlayerCardData::GetCardGroupInfo(int slot) { return validSlot(slot) ? &m_decks[slot] : nullptr; }

void CPlayerCardData::SetCardGroupInfo(int slot, const std::string& name) {
    if (validSlot(slot)) m_decks[slot].name = name;
}

// Returns the count from the first deck that holds the card, not a sum over the decks. 0 means
// that no deck has it.
int CPlayerCardData::IsCardInGroup(int cardId) const {
    for (const CGroupInfo& deck : m_decks)
        for (const sCardInfo& c : deck.cards)
            if (c.id == cardId) return c.count;
    return 0;
}

int CPlayerCardData::GetIndexInCardGroup(int slot, int cardId) const {
    if (!validSlot(slot)) return -1;
    const auto& cards = m_decks[slot].cards;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i].id == cardId) return static_cast<int>(i);
    return -1;
}

void CPlayerCardData::RemoveCardsFromCardGroup(int slot) {
    if (!validSlot(slot)) return;
    m_decks[slot].name.clear();
    m_decks[slot].cards.clear();
}

void CPlayerCardData::AddCardIntoGroup(int slot, const sCardInfo& card) {
    if (!validSlot(slot)) return;
    for (sCardInfo& c : m_decks[slot].cards) {
        // One entry per id: adding 1 to a card held twice gives a count of 3, and the entry's
        // other fields stay as they were.
        if (c.id == card.id) {
            c.count += card.count;
            return;
        }
    }
    m_decks[slot].cards.push_back(card);
}

void CPlayerCardData::AddCardToTempBuildGroup(int cardId, int count) {
    // Repeated ids are not merged here. That happens later, when PushHeroBuildCardsIntoGroup adds
    // the copies to the deck.
    m_buildCards.push_back(sCardInfo{cardId, count, 0, 0});
}

void CPlayerCardData::AddSkillToTempBuildGroup(int skillId) {
    // A skill can be in the build list once. This also skips the purchase lookup, so the time
    // stored at the first add remains.
    if (m_buildSkills.count(skillId)) return;
    m_buildSkills.emplace(skillId, sCardInfo{skillId, 1, GetSkillBuyTM(skillId), 0});
}

void CPlayerCardData::RemoveAllBuildCards(int type) {
    if (type == BUILD_REMOVE_CARDS)
        m_buildCards.clear();
    else if (type == BUILD_REMOVE_SKILLS)
        m_buildSkills.clear();
}

std::vector<std::int32_t> CPlayerCardData::BuildCardIdsForSave() const {
    std::vector<std::int32_t> ids;
    // Writes one id per copy and stops at the limit of 50: two cards with a count of 30 each give
    // 30 of the first and 20 of the second.
    for (const sCardInfo& c : m_buildCards)
        for (int k = 0; k < c.count && static_cast<int>(ids.size()) < kMaxGroupItems; ++k) ids.push_back(c.id);
    return ids;
}

std::vector<std::int32_t> CPlayerCardData::BuildSkillKeysForSave() const {
    std::vector<std::int32_t> keys;
    for (const auto& [id, skill] : m_buildSkills) {
        if (static_cast<int>(keys.size()) >= kMaxGroupItems) break;
        // Skills go out as packed keys of kind 1, whereas BuildCardIdsForSave gives plain card
        // ids.
        keys.push_back(MakeItemKey(1, id));
    }
    return keys;
}

void CPlayerCardData::PushHeroBuildCardsIntoGroup(int slot) {
    if (!validSlot(slot)) return;
    // Needed because AddCardIntoGroup adds to existing counts; the old deck would otherwise mix
    // with the new one.
    m_decks[slot].cards.clear();
    // Exactly the copies a save sends: the first 50.
    for (std::int32_t id : BuildCardIdsForSave()) AddCardIntoGroup(slot, sCardInfo{id, 1, 0, 0});
    m_decks[slot].name = toUtf8(m_buildName);
    // Emptied last, since the loop above still reads the build list.
    m_buildCards.clear();
}

void CPlayerCardData::SetCardGroupName(int slot) {
    if (validSlot(slot)) m_decks[slot].name = toUtf8(m_buildName);
}

// ------------------------------------------------------------- skill groups

CGroupInfo* CPlayerCardData::GetSkillGroupInfo(int groupId) {
    // Looks up without creating, so callers can tell an unknown group by null. AddSkillGroup below
    // creates an empty group when there is none.
    auto it = m_skillGroups.find(groupId);
    return it == m_skillGroups.end() ? nullptr : &it->second;
}

CGroupInfo* CPlayerCardData::AddSkillGroup(int groupId) { return &m_skillGroups[groupId]; }

void CPlayerCardData::AddSkillIntoGroup(int groupId, const sCardInfo& skill) {
    AddSkillGroup(groupId)->cards.push_back(skill);
}

void CPlayerCardData::PushSkillBuildCardsIntoGroup(int groupId) {
    // Keeps ids outside the valid slots from creating entries in the map, which AddSkillGroup
    // would do for any id.
    if (!validSlot(groupId)) return;
    CGroupInfo* group = AddSkillGroup(groupId);
    group->cards.clear();
    group->name = m_buildName;
    // The skills a save sends: the first 50 in id order.
    for (const auto& [id, skill] : m_buildSkills) {
        if (static_cast<int>(group->cards.size()) >= kMaxGroupItems) break;
        group->cards.push_back(skill);
    }
    m_buildSkills.clear();
}

// Empties the group but leaves its entry in the map, so GetSkillGroupInfo then returns an empty
// group and not null.
void CPlayerCardData::DeleteSkillGroupByGroupID(int groupId) {
    if (!validSlot(groupId)) return;
    CGroupInfo* group = AddSkillGroup(groupId);
    group->name.clear();
    group->cards.clear();
}

// ------------------------------------------------------------- defaults

int CPlayerCardData::GetDefaultCardGroupId(int slot) const {
    // -1 marks a slot out of range; the matching setters ignore such a slot.
    return slot >= 0 && slot < kModeSlots ? m_defaultDeck[slot] : -1;
}

int CPlayerCardData::GetDefaultSkillGroupType(int slot) const {
    return slot >= 0 && slot < kModeSlots ? m_defaultSkillType[slot] : -1;
}

void CPlayerCardData::SetDefaultCardGroupId(int slot, int value) {
    if (slot >= 0 && slot < kModeSlots) m_defaultDeck[slot] = value;
}

void CPlayerCardData::SetDefaultSkillGroupType(int slot, int value) {
    if (slot >= 0 && slot < kModeSlots) m_defaultSkillType[slot] = value;
}

// ------------------------------------------------------------- recommended

sRecommendCardGroup* CPlayerCardData::GetSmileRecommendCardGroupById(int id) {
    auto it = m_recommended.find(id);
    return it == m_recommended.end() ? nullptr : &it->second;
}

void CPlayerCardData::SetSmileRecommendCardGroup(int id, const sRecommendCardGroup& group) {
    m_recommended[id] = group;
}

// ------------------------------------------------------------- requests

int CPlayerCardData::SendMsgGetCardGroup() {
    // Decks and skill groups are fetched with the same message; group_type 0 asks for decks and 1
    // for skill groups.
    return player::SendRequest<PktCS_Get_Card_Group>([](auto& b) { b.group_type = 0; });
}

int CPlayerCardData::SendMsgGetSkillGroup() {
    return player::SendRequest<PktCS_Get_Card_Group>([](auto& b) { b.group_type = 1; });
}

int CPlayerCardData::SendMsgSaveCardGroup(int slot, const std::string& name, int listType, int flag) {
    // Kept unconverted for the later push into the slot, which turns it into UTF-8 itself. The
    // message gets its own converted copy below.
    m_buildName = name;
    const std::vector<std::int32_t> ids = BuildCardIdsForSave();
    return player::SendRequest<PktCS_Save_Card_Group>([&](auto& b) {
        b.group_type = listType;
        b.slot = static_cast<std::uint8_t>(slot);
        b.with_cards = static_cast<std::uint8_t>(flag);
        // Converted first and cut afterwards, because the length limit applies to the UTF-8 bytes.
        copyUtf8(b.name, toUtf8(name));
        for (std::int32_t id : ids) b.items.push_back(id);
    });
}

int CPlayerCardData::SendMsgSaveSkillGroup(int groupId, const std::string& name) {
    const std::vector<std::int32_t> keys = BuildSkillKeysForSave();
    return player::SendRequest<PktCS_Save_Card_Group>([&](auto& b) {
        b.group_type = 1;
        b.slot = static_cast<std::uint8_t>(groupId);
        b.with_cards = 1;
        b.name.copy_from(name.c_str());
        for (std::int32_t key : keys) b.items.push_back(key);
    });
}

// Only sends the request. The local deck stays until RemoveCardsFromCardGroup or another change
// empties it.
int CPlayerCardData::SendMsgDeleteCardGroup(int id) {
    return player::SendRequest<PktCS_DelCardGroup>([&](auto& b) { b.slot = id; });
}

int CPlayerCardData::SendMsgGetRecommendCardGroupInfo() {
    return player::SendRequest<PktCS_Req_Cardgroup_Recommend_Info>([](auto&) {});
}

int CPlayerCardData::SendMsgSmileRecommendCardGroup(int id) {
    return player::SendRequest<PktCS_Smile_Cardgroup_Recommend>([&](auto& b) { b.group_id = id; });
}

int CPlayerCardData::SendMsgSaveRecommendCardGroup(int id) {
    return player::SendRequest<PktCS_Save_Cardgroup_Recommend>([&](auto& b) { b.group_id = id; });
}

int CPlayerCardData::SendMsgBuySkillCardUsage(int skillId, int amount) {
    return player::SendRequest<PktCS_Buy_Skill_Card_Usage>([&](auto& b) {
        // Both numbers travel as signed 16-bit values, so an id or amount above 32767 does not
        // fit.
        b.skill_id = static_cast<std::int16_t>(skillId);
        b.amount = static_cast<std::int16_t>(amount);
    });
}
