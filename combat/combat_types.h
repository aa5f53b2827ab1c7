// Numbers shared by every part of the combat rules: kinds, camps, results,
// object ids, areas, positions, object types, skill groups, special skills
// and the attribute indices of an object.
//
// Camps, areas and positions travel as signed 8-bit values; out-of-range
// values are answered with false, 0, -1 or null and change nothing.
#pragma once

#include <cstdint>

namespace battle {

// The combat kind. Valid kinds are 0, 1, 2, 3, 4, 10, 11, 20, 30 and 31;
// every valid kind but 0 is driven by the server.
enum COMBAT_TYPE : int8_t {
    COMBAT_INVALID = -1,
    COMBAT_PVE = 0,
    COMBAT_PVP = 1,
    COMBAT_LADDER = 2,
    COMBAT_ARENA = 3,
};

enum COMBAT_CAMP : int8_t {
    COMBAT_CAMP_INVALID = -1,
    COMBAT_CAMP_ATTACKER = 0,
    COMBAT_CAMP_DEFENDER = 1,
};

enum COMBAT_RESULT : int8_t {
    COMBAT_RESULT_UNDECIDED = 0,
    COMBAT_RESULT_ATTACKER_WIN = 1,
    COMBAT_RESULT_DEFENDER_WIN = 2,
    COMBAT_RESULT_DRAW = 3,
};

enum OBJ_ID : int32_t {
    OBJ_ID_INVALID = 0,
    OBJ_ID_CMD_ATTACKER = 1,
    OBJ_ID_CMD_DEFENDER = 2,
    OBJ_ID_CARD_BEGIN = 100,
};

enum COMBAT_AREA : int8_t {
    COMBAT_AREA_INVALID = -1,
    COMBAT_AREA_TABLE = -1,
    COMBAT_AREA_BEGIN = 0,
    COMBAT_AREA_POOL = 0,
    COMBAT_AREA_HAND = 1,
    COMBAT_AREA_FIELD = 2,
    COMBAT_AREA_GRAVEYARD = 3,
    COMBAT_AREA_OUTSIDE = 4,
    COMBAT_AREA_STUB = 5,
    COMBAT_AREA_END = 6,
    COMBAT_AREA_NUM = 6,
};

// Position 0 is the commander's; 1-3 the front line, 4-6 the back line in
// the same rows; p+3 stands behind p.
enum COMBAT_POS : int8_t {
    COMBAT_POS_INVALID = -1,
    COMBAT_POS_0 = 0,
    COMBAT_POS_1,
    COMBAT_POS_2,
    COMBAT_POS_3,
    COMBAT_POS_4,
    COMBAT_POS_5,
    COMBAT_POS_6,
};
constexpr int COMBAT_SLOT_NUM = 7;

enum OBJECT_TYPE : int {
    OBJECT_TYPE_NONE = 0,
    OBJECT_TYPE_CARD = 1,
    OBJECT_TYPE_CMD = 2,
    OBJECT_TYPE_STUB = 3,
};

// The state ids the objects look at (the state machine numbers them 1-12).
enum COMBAT_STATE_ID : int {
    COMBAT_STATE_NONE = 0,
    COMBAT_STATE_BEGIN = 1,
    COMBAT_STATE_ROUND_BEGIN = 2,
    COMBAT_STATE_ROUND_RECOVER = 3,
    COMBAT_STATE_ROUND_DEAL = 4,
    COMBAT_STATE_ROUND_DEPLOY = 5,
    COMBAT_STATE_ROUND_ENTER = 6,
    COMBAT_STATE_ROUND_SKILL_SELECT = 7,
    COMBAT_STATE_ROUND_SKILL_FIRE = 8,
    COMBAT_STATE_ROUND_SUPPORT = 9,
    COMBAT_STATE_ROUND_FIGHT = 10,
    COMBAT_STATE_ROUND_END = 11,
    COMBAT_STATE_END = 12,
};

// Skill groups: the group every enqueued skill carries and the bit numbers
// of `disabledgroupskills`.
enum SKILL_GROUP : int {
    SKILL_GROUP_BORN = 1,
    SKILL_GROUP_ENTER_FRONT = 2,
    SKILL_GROUP_ENTER_BACK = 3,
    SKILL_GROUP_LEAVE = 4,
    SKILL_GROUP_SUPPORT = 5,
    SKILL_GROUP_FIGHT_OPENING = 6,
    SKILL_GROUP_FIGHT_ATTACK = 7,
    SKILL_GROUP_FIGHT_FOLLOWUP = 8,
    SKILL_GROUP_ROUND_BEGIN = 9,
    SKILL_GROUP_ROUND_END = 10,
    SKILL_GROUP_DIE = 11,
    SKILL_GROUP_EFFECT = 100,
    SKILL_GROUP_CMD = 101,
};

enum SKILL_ID : int {
    SKILL_ID_ATTACK = 1,
    SKILL_ID_RECOVER = 3,
    SKILL_ID_DEAL = 61,
    SKILL_ID_GOFRONT = 74,
    SKILL_ID_ENTER = 76,
    SKILL_ID_EXACT_DIRECT = 60203,
    SKILL_ID_URGENT_SUPPORT = 60205,
};

// The 59 attributes of every combat object.
enum OBJECT_DATA : int {
    OD_ID = 0,
    OD_ORIGINALCARDID,
    OD_CARDCAMP,
    OD_COMBATCAMP,
    OD_OLDCOMBATCAMP,
    OD_CORENAME,
    OD_LEADERSHIP,
    OD_RACE,
    OD_AREA,
    OD_OLDAREA,
    OD_POS,  // 10
    OD_OLDPOS,
    OD_BLINKPOS,
    OD_OPERATIONDONE,
    OD_SUPPORTDISABLED,
    OD_CMDSKILLDISABLED,
    OD_ENTERSKILLDISABLED,
    OD_DISABLE_ATTACK,
    OD_ATTACKDISABLEDROUND,
    OD_DEFENSEDISABLED,
    OD_IMMUNEDISABLED,  // 20
    OD_ATTACK,
    OD_ATTACKPLUS,
    OD_DEFENSE,
    OD_DODGE,
    OD_HP,
    OD_SP,
    OD_MAXHP,
    OD_MAXSP,
    OD_SPDISCOUNT,
    OD_SPINCREMENT,  // 30
    OD_EXPRATIO,
    OD_DEALNUM,
    OD_DEALNILDAMAGE,
    OD_DEPLOYNUM,
    OD_DEPLOYCARD,
    OD_MULTIATTACK,
    OD_CMDSKILLUSENUM,
    OD_CMDSKILLSELECTED,
    OD_CMDSKILL0,
    OD_CMDSKILL1,  // 40
    OD_CMDSKILL2,
    OD_ATTACKER,
    OD_DEFENDER,
    OD_TAUNT,
    OD_SILENT,
    OD_TRANSFORMATION,
    OD_HEAVYATTACKRATE,
    OD_HEAVYATTACK,
    OD_DAMAGEDLIMIT,
    OD_CMDSKILLLEVEL0,  // 50
    OD_CMDSKILLLEVEL1,
    OD_CMDSKILLLEVEL2,
    OD_CMDSKILLVALIDCOUNT0,
    OD_CMDSKILLVALIDCOUNT1,
    OD_CMDSKILLVALIDCOUNT2,
    OD_URGENTFLAG,
    OD_RARITY,
    OD_DISABLEDGROUPSKILLS,  // 58
    OD_COUNT
};
static_assert(OD_COUNT == 59, "an object has exactly 59 attributes");

inline bool valid_camp(int camp) { return camp == 0 || camp == 1; }
inline bool valid_area(int area) { return area >= COMBAT_AREA_BEGIN && area < COMBAT_AREA_END; }
inline bool valid_pos(int pos) { return pos >= 0 && pos <= 6; }
inline int enemy_camp_of(int camp) { return camp == 0 ? 1 : 0; }

}  // namespace battle
