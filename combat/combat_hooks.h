// The calls the game core makes into the combat rules: the template store's
// creation at start-up and its release, and the combat game state's enter,
// update and leave. Each is one line for the core to install.
#pragma once

namespace battle {

// Creates the template store and fills it from the game's table manager.
void skill_manager_create();
// Ends a running battle first (its objects point into the store), then
// destroys the store.
void skill_manager_purge();

// The combat game state's view of the current battle. `combat_exists` asks
// `combat::instance()`, which creates the battle once a valid kind is set.
bool combat_exists();
bool combat_is_pvp();
void combat_init();
void combat_update(float dt);
void combat_term();

}  // namespace battle
