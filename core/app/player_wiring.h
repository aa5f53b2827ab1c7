// The wiring of the player model and the online services: their start-up
// and release steps, the login state's reset, the run state's attribute
// access, the event sinks, the network manager's server address (from the
// local settings) and keep-alive identity (from the player model), the
// downloader's steps in the download and login states and the services'
// settings and player values.
#pragma once

struct CGameStateHooks;
struct NetworkManagerServices;

void InstallPlayerManagers(CGameStateHooks& hooks);
void AddPlayerNetworkServices(NetworkManagerServices& services);
