/*
 * Passes the game core's calls on to the one current battle and the one template store; with no
 * battle, the battle calls do nothing or answer false.
 */
#include "combat/combat_hooks.h"

#include "combat/combat.h"
#include "combat/skill_manager.h"
#include "combat/tab_table.h"

namespace battle {

void skill_manager_create() {
    // A second call returns here, before the tables are read again into the same store.
    if (skill_manager::_instance) return;
    skill_manager::_instance = new skill_manager();
    init_skill_manager_from_game_tables(*skill_manager::_instance);
}

void skill_manager_purge() {
    combat_term();
    delete skill_manager::_instance;
    // Cleared so that a later create builds a new store instead of returning early.
    skill_manager::_instance = nullptr;
}

bool combat_exists() { return combat::instance() != nullptr; }

bool combat_is_pvp() {
    combat* b = combat::instance();
    return b && b->is_pvp();
}

void combat_init() {
    if (combat* b = combat::instance()) b->init();
}

void combat_update(float dt) {
    if (combat* b = combat::instance()) b->update(dt);
}

void combat_term() {
    // Only an existing battle is ended; asking must not create one.
    if (combat* b = combat::current()) b->term();
}

}  // namespace battle
