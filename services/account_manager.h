// The platform account manager: a process-wide object released at
// shut-down. It keeps no state of its own yet.
#pragma once

class QVAccountManager {
public:
    static QVAccountManager* shared();
    static QVAccountManager* existing();
    static void purge();

private:
    QVAccountManager() = default;
};
