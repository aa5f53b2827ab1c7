#include "net/network_manager.h"

namespace {
CNetworkManager* g_network = nullptr;
}

CNetworkManager* CNetworkManager::SharedManager() {
    if (!g_network) g_network = new CNetworkManager();
    return g_network;
}

CNetworkManager* CNetworkManager::existing() { return g_network; }

void CNetworkManager::purgeShared() {
    CNetworkManager* n = g_network;
    g_network = nullptr;
    if (n) n->release();
}

void CNetworkManager::update(float) {}

void CNetworkManager::AppEnterBackground() {}
