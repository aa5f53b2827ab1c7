// What the player owns and the decks built from it.
//
// Items come in nine kinds (0 cards, 1 skills, 2 to 8 other items), each kind
// a list in the order the server sent it. An item key packs kind and id:
// kind << 16 | id, the id a signed 16-bit number. Cards obtained since the
// player last looked carry a newly-obtained mark, keyed by item id (not by
// key, so a mark is shared by items of different kinds with the same id).
//
// Skills (kind 1) carry a bought-until time in server seconds (0 not bought
// or expired, negative without end) and a count of bought uses; a skill is
// free when its row of table "itemskill" has a negative tenth cell.
//
// The deck side: ten deck slots, skill groups by id, the deck editor's
// temporary build group, a default deck and skill-group type per game-mode
// slot (32), and the recommended decks with their likes. The build group is
// taken into a deck only when the server confirms the save.
//
// One instance for the process; it survives a patch restart. Main thread
// only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/object.h"

struct sCardInfo {
    std::int32_t id = 0;
    std::int32_t count = 0;
    std::int32_t time = 0;
    std::int32_t extra = 0;
};

struct CGroupInfo {
    std::string name;
    std::vector<sCardInfo> cards;
};

struct sRecommendCardGroup {
    std::int8_t liked = 0;
    std::int32_t likes = 0;
};

enum EBuildRemoveType : int { BUILD_REMOVE_CARDS = 1, BUILD_REMOVE_SKILLS = 2 };

class CPlayerCardData : public eng::Object {
public:
    // Name checks of the account and role screens. `CheckUserName` takes
    // local double-byte text: letters, digits and blanks, and double-byte
    // characters outside the full-width punctuation rows. `CheckSpecialChar`
    // takes UTF-8 and refuses full-width punctuation. Both count characters.
    static bool CheckUserName(const char* name, int& count);
    static bool CheckSpecialChar(const char* text, int& count);

    static constexpr int kKindCount = 9;
    static constexpr int kDeckCount = 10;
    static constexpr int kModeSlots = 32;
    // A deck or skill-group save carries at most this many entries.
    static constexpr int kMaxGroupItems = 50;

    static CPlayerCardData* Shared();
    static void PurgeShared();

    static std::int32_t MakeItemKey(int kind, int id) {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(kind) << 16) |
                                         (static_cast<std::uint32_t>(id) & 0xFFFFu));
    }
    static int KindOfKey(std::int32_t key) { return key >> 16; }
    static int IdOfKey(std::int32_t key) { return static_cast<std::int16_t>(key & 0xFFFF); }

    void ResetData();

    // ---- owned items
    int GetCardCount(int kind, int distinct) const;
    sCardInfo* GetCard(int kind, int index);
    sCardInfo* GetCardByID(int kind, int id);
    int GetCardIndexById(int kind, int id) const;
    int GetCardSortIndex(int index) const;
    void RemoveAllCards(int kind);
    void RemoveCardByIndex(int kind, int index);
    void RemoveCardByID(int kind, int id);
    void AddCard(int kind, int id, int count, int time, int extra);
    void CardChange(std::int32_t key, int count, int time, int extra);
    void SetCardObtainStatus(int id, int status);
    int GetCardObtainStatus(int id) const;

    // ---- skills
    bool IsSkillFree(int skillId) const;
    int GetSkillBuyTM(int skillId);
    int GetSkillBuyCount(int skillId) const;
    bool IsSkillEnabled(int skillId);

    // ---- lottery results
    void RemoveAllLottery() { m_lottery.clear(); }
    int GetLottery(int index) const;
    int GetLotteryNum() const { return static_cast<int>(m_lottery.size()); }
    void AddLottery(std::int32_t key);

    // ---- decks
    CGroupInfo* GetCardGroupInfo(int slot);
    void SetCardGroupInfo(int slot, const std::string& name);
    int IsCardInGroup(int cardId) const;
    int GetIndexInCardGroup(int slot, int cardId) const;
    void RemoveCardsFromCardGroup(int slot);
    void AddCardIntoGroup(int slot, const sCardInfo& card);
    void AddCardToTempBuildGroup(int cardId, int count);
    void AddSkillToTempBuildGroup(int skillId);
    void RemoveAllBuildCards(int type);
    // Takes the build group into the deck: at most the first 50 copies, the
    // ones a save sends, so the deck matches what the server stored.
    void PushHeroBuildCardsIntoGroup(int slot);
    void SetCardGroupName(int slot);
    const std::vector<sCardInfo>& BuildCards() const { return m_buildCards; }
    const std::map<int, sCardInfo>& BuildSkills() const { return m_buildSkills; }
    const std::string& BuildGroupName() const { return m_buildName; }
    void SetBuildGroupName(const std::string& name) { m_buildName = name; }
    // The build group as a save sends it: card ids, each repeated by its
    // count, at most 50 in all.
    std::vector<std::int32_t> BuildCardIdsForSave() const;
    // The build group's skills as item keys of kind 1, in id order, at most 50.
    std::vector<std::int32_t> BuildSkillKeysForSave() const;

    // ---- skill groups
    CGroupInfo* GetSkillGroupInfo(int groupId);
    CGroupInfo* AddSkillGroup(int groupId);
    void AddSkillIntoGroup(int groupId, const sCardInfo& skill);
    void PushSkillBuildCardsIntoGroup(int groupId);
    void DeleteSkillGroupByGroupID(int groupId);
    void ClearSkillGroups() { m_skillGroups.clear(); }
    const std::map<int, CGroupInfo>& SkillGroups() const { return m_skillGroups; }

    // ---- defaults per game-mode slot
    int GetDefaultCardGroupId(int slot) const;
    int GetDefaultSkillGroupType(int slot) const;
    void SetDefaultCardGroupId(int slot, int value);
    void SetDefaultSkillGroupType(int slot, int value);

    // ---- recommended decks
    sRecommendCardGroup* GetSmileRecommendCardGroupById(int id);
    void SetSmileRecommendCardGroup(int id, const sRecommendCardGroup& group);

    // ---- requests (the session header from the player model)
    int SendMsgGetCardGroup();
    int SendMsgGetSkillGroup();
    int SendMsgSaveCardGroup(int slot, const std::string& name, int listType, int flag);
    int SendMsgSaveSkillGroup(int groupId, const std::string& name);
    int SendMsgDeleteCardGroup(int id);
    int SendMsgGetRecommendCardGroupInfo();
    int SendMsgSmileRecommendCardGroup(int id);
    int SendMsgSaveRecommendCardGroup(int id);
    int SendMsgBuySkillCardUsage(int skillId, int amount);

private:
    CPlayerCardData();
    static bool validKind(int kind) { return kind >= 0 && kind < kKindCount; }
    static bool validSlot(int slot) { return slot >= 0 && slot < kDeckCount; }
    sCardInfo* skillEntry(int skillId);
    void expire(sCardInfo& entry) const;

    std::vector<sCardInfo> m_items[kKindCount];
    std::vector<std::int32_t> m_sortIndex;
    std::vector<std::int32_t> m_lottery;
    CGroupInfo m_decks[kDeckCount];
    std::vector<sCardInfo> m_buildCards;
    std::map<int, sCardInfo> m_buildSkills;
    std::map<int, int> m_obtained;
    std::string m_buildName;
    std::int32_t m_defaultDeck[kModeSlots] = {};
    std::int32_t m_defaultSkillType[kModeSlots] = {};
    std::map<int, CGroupInfo> m_skillGroups;
    std::map<int, sRecommendCardGroup> m_recommended;
};
