#include "script/script_constants.h"

#include "engine/script/lua_api.h"

namespace script {

// The values are those of the combat rules and the game's limits; the native
// side uses its own enumerations with the same numbers.
const ScriptConstant kScriptConstants[] = {
    // Battle outcome.
    {"COMBAT_RESULT_UNDECIDED", 0},
    {"COMBAT_RESULT_ATTACKER_WIN", 1},
    {"COMBAT_RESULT_DEFENDER_WIN", 2},
    {"COMBAT_RESULT_DRAW", 3},

    // Camps.
    {"COMBAT_CAMP_INVALID", -1},
    {"COMBAT_CAMP_ATTACKER", 0},
    {"COMBAT_CAMP_DEFENDER", 1},

    // States of the round machine.
    {"COMBAT_STATE_INVALID", 0},
    {"COMBAT_STATE_BEGIN", 1},
    {"COMBAT_STATE_ROUND_BEGIN", 2},
    {"COMBAT_STATE_ROUND_RECOVER", 3},
    {"COMBAT_STATE_ROUND_DEAL", 4},
    {"COMBAT_STATE_ROUND_DEPLOY", 5},
    {"COMBAT_STATE_ROUND_ENTER", 6},
    {"COMBAT_STATE_ROUND_SKILL_SELECT", 7},
    {"COMBAT_STATE_ROUND_SKILL_FIRE", 8},
    {"COMBAT_STATE_ROUND_SUPPORT", 9},
    {"COMBAT_STATE_ROUND_FIGHT", 10},
    {"COMBAT_STATE_ROUND_END", 11},
    {"COMBAT_STATE_END", 12},

    // Areas of a camp.
    {"COMBAT_AREA_INVALID", -1},
    {"COMBAT_AREA_TABLE", -1},
    {"COMBAT_AREA_BEGIN", 0},
    {"COMBAT_AREA_POOL", 0},
    {"COMBAT_AREA_HAND", 1},
    {"COMBAT_AREA_FIELD", 2},
    {"COMBAT_AREA_GRAVEYARD", 3},
    {"COMBAT_AREA_OUTSIDE", 4},
    {"COMBAT_AREA_STUB", 5},
    {"COMBAT_AREA_END", 6},
    {"COMBAT_AREA_NUM", 6},

    // Positions: 0 the commander, 1 to 3 the front line, 4 to 6 the back line.
    {"COMBAT_POS_INVALID", -1},
    {"COMBAT_POS_0", 0},
    {"COMBAT_POS_1", 1},
    {"COMBAT_POS_2", 2},
    {"COMBAT_POS_3", 3},
    {"COMBAT_POS_4", 4},
    {"COMBAT_POS_5", 5},
    {"COMBAT_POS_6", 6},

    // Object ids.
    {"OBJ_ID_INVALID", 0},
    {"OBJ_ID_CMD_ATTACKER", 1},
    {"OBJ_ID_CMD_DEFENDER", 2},
    {"OBJ_ID_CARD_BEGIN", 100},

    // Combat kinds.
    {"COMBAT_PVE", 0},
    {"COMBAT_PVP", 1},
    {"COMBAT_LADDER", 2},
    {"COMBAT_ARENA", 3},

    // Skill run groups of the record tree.
    {"SKILL_RUN_GROUP_NUM", 7},
    {"SKILL_RUN_GROUP_INDEX_MAX", 6},

    // Hit results; HIT_REJECT is registered twice, both times 4.
    {"HIT_OK", 0},
    {"HIT_REJECT", 4},
    {"HIT_MISS", 1},
    {"HIT_IMMUNE", 2},
    {"HIT_REBOUND", 3},
    {"HIT_REJECT", 4},
    {"HIT_DODGE", 5},
    {"HIT_HEAVY_ATTACK", 6},
    {"HIT_PLUS_ATTACK", 7},

    // Use results.
    {"USE_OK", 0},
    {"USE_FAILED", 1},

    // Record entry kinds.
    {"RECORD_EFFECT", 2},
    {"RECORD_BUFF", 1},
    {"RECORD_SKILL", 0},
    {"RECORD_VICTIM", 3},

    // Effect kinds.
    {"EFFECT_DEAL", 61},
    {"EFFECT_EMPTY_EFFECT", 52},
    {"EFFECT_KILL", 60},
    {"EFFECT_DEAL_CUT_HP", 102},
    {"EFFECT_MODIFY_HP", 1},
    {"EFFECT_MODIFY_MAX_HP", 2},
    {"EFFECT_MODIFY_SP", 3},
    {"EFFECT_MODIFY_MAX_SP", 4},
    {"EFFECT_MODIFY_ATTACK", 5},
    {"EFFECT_MODIFY_SP_DISCOUNT", 8},
    {"EFFECT_MODIFY_ATTACK_PLUS", 11},
    {"EFFECT_SET_MAXHP", 30},
    {"EFFECT_SET_SP", 31},
    {"EFFECT_MOVE", 62},
    {"EFFECT_SWAP", 64},
    {"EFFECT_HOOK", 67},
    {"EFFECT_SELECT", 66},
    {"EFFECT_REBOUND_DAMAGE", 69},
    {"EFFECT_SILENT", 70},
    {"EFFECT_IMMUNE_CMD", 43},
    {"EFFECT_TRANSFORMATION", 65},
    {"EFFECT_EXCHANGE", 75},
    {"EFFECT_DISCARD", 80},

    // Action switch.
    {"ACTION_ACTIVATE", 0},
    {"ACTION_DEACTIVATE", 1},

    // Object types.
    {"OBJECT_TYPE_CARD", 1},
    {"OBJECT_TYPE_CMD", 2},
    {"OBJECT_TYPE_STUB", 3},

    // Skill ids (rows of the "skill" table).
    {"SKILL_ID_DEAL", 61},
    {"SKILL_ID_ENTER", 76},
    {"SKILL_ID_RECOVER", 3},
    {"SKILL_ID_GOFRONT", 74},
    {"SKILL_ID_REBOUND_DAMAGE", 2600},
    {"SKILL_ID_ATTACK", 1},
    {"SKILL_ID_RANGE_ATTACK", 2},
    {"SKILL_ID_EXACT_DIRECT", 60203},
    {"SKILL_ID_MAGIC_SWAP", 60204},
    {"SKILL_ID_URGENT_SUPPORT", 60205},

    // Limits of the game's screens.
    {"MAX_CARD_NUM_PER_GROUP", 50},
    {"MIN_CARD_PER_GROUP", 20},
    {"CHANGE_ROLENAME_COST_DIAMOND", 200},
    {"MAX_CARD_GROUP_NAME_LEN", 16},
    {"MAX_RANK_ENTRY_NUM_EACH_PAGE", 50},
    {"MAX_MAIL_NUM_EACH_PAGE", 50},
    {"MAILBOX_CAPACITY", 200},
    {"MAX_FRIEND_NUM_EACH_PAGE", 20},
    {"ULTIMATE_MAX_FRIEND_COUNT", 80},
};

const std::size_t kScriptConstantCount = sizeof kScriptConstants / sizeof kScriptConstants[0];

void registerConstants(lua_State* L) {
    for (std::size_t i = 0; i < kScriptConstantCount; ++i)
        tolua_constant(L, kScriptConstants[i].name, kScriptConstants[i].value);
}

}  // namespace script
