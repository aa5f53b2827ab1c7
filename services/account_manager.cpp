/*
 * Holds the process-wide service objects: the account manager is made by the first shared() and
 * again after a purge(), while the settings and the hooks are built on first use and last until
 * exit.
 */
#include "services/account_manager.h"

#include "services/service_settings.h"
#include "services/services_hooks.h"

namespace {
QVAccountManager* g_accounts = nullptr;
}

QVAccountManager* QVAccountManager::shared() {
    if (!g_accounts) g_accounts = new QVAccountManager();
    return g_accounts;
}

QVAccountManager* QVAccountManager::existing() { return g_accounts; }

void QVAccountManager::purge() {
    delete g_accounts;
    g_accounts = nullptr;
}

ServiceSettings& serviceSettings() {
    static ServiceSettings settings;
    return settings;
}

ServicesHooks& ServicesHooks::get() {
    static ServicesHooks hooks;
    return hooks;
}
