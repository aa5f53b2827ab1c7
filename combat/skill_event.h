// One occurrence the battle's rules react to: a state entered or left, a
// kill, a damage, a move, a command-skill use. Objects route events into
// their buffs; the local flow queues and handles them.
#pragma once

#include <cstdint>

namespace battle {

enum SKILL_EVENT_KIND : int {
    SKILL_EVENT_ENTER_STATE = 0,
    SKILL_EVENT_LEAVE_STATE = 1,
    SKILL_EVENT_HIT = 2,  // source_id attacker side, target_id target side, run_group
    SKILL_EVENT_KILL = 3,
    SKILL_EVENT_DAMAGE = 4,
    SKILL_EVENT_MOVE = 5,
    SKILL_EVENT_CMD_SKILL = 6,   // camp, value = skill id
    SKILL_EVENT_CARD_SKILL = 7,  // source_id = user, value = skill id
};

// Names one run of the agent: the queue being run and its run group.
struct skill_run_id {
    int32_t queue_id = 0;
    int32_t run_group = 0;
    bool operator==(const skill_run_id& o) const { return queue_id == o.queue_id && run_group == o.run_group; }
};

struct skill_event {
    int kind = 0;
    int32_t target_id = 0;  // damage: the damaged object; kill: the dead object
    int32_t source_id = 0;  // damage: the source; kill: the killer
    int32_t value = 0;      // damage amount (negative), skill id of a command skill
    skill_run_id run_id;    // damage: the run that caused it
    int32_t flag = 0;
    int32_t card_id = 0;  // kill and move: the current card id
    int32_t camp = -1;
    int32_t run_group = 0;
    int32_t queue_id = 0;
    int32_t state_id = 0;
    int32_t old_area = -1;
    int32_t area = -1;
    int32_t old_pos = -1;
    int32_t pos = -1;
};

}  // namespace battle
