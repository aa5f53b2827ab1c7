// The game's wiring: the one place that ties the game state manager to the
// other managers (windows, network, combat, scripts and, as they arrive,
// player data and services). core/ knows none of them; it calls the hooks
// that this installs. New wiring goes here and nowhere else.
#pragma once

struct CGameStateHooks;

// Fills the hooks of a new game state manager with the game's managers.
void InstallGameManagers(CGameStateHooks& hooks);

// Installs the wiring once per process: the state manager's installer and the
// script host's interface. The application calls it before it makes the
// first manager; tests that start the game without the application call it
// in their set-up. Calling it again changes nothing.
void InstallGameWiring();
