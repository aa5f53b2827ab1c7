#include "core/events/game_event_bus.h"

#include <cstdarg>
#include <cstdio>

#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"

namespace {

// Message boxes of the bus are formatted into 128 bytes; longer texts are cut.
void box(const char* title, const char* format, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, format, name);
    eng::messageBox(text, title);
}

bool sameArgs(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return a == b;
}

}  // namespace

bool CGameEventBus::Init() {
    bool ok = true;
    for (const sCommandStub& stub : GetStandardCommandStub()) {
        if (!AddCommandStub(stub)) {
            box("Event Error", "CGameEventSystem::Init() duplicate event '%s'", stub.name.c_str());
            ok = false;
            break;
        }
    }
    // Run-time events start after the standard range even when the table was
    // broken, so they never take a standard id.
    if (m_lastEventId < GAME_STANDARD_EVENT_COUNT) m_lastEventId = GAME_STANDARD_EVENT_COUNT;
    return ok;
}

bool CGameEventBus::AddCommandStub(const sCommandStub& stub) {
    if (m_stubsById.count(stub.id) || m_stubsByName.count(stub.name)) return false;
    sCommandStub& stored = m_stubsById[stub.id];
    stored = stub;
    m_stubsByName[stored.name] = &stored;
    return true;
}

bool CGameEventBus::NewCommandRegister(const char* name, bool extraFlag, bool repeatable) {
    if (!name) return false;
    if (m_stubsByName.count(name)) {
        box("New Event Register Error", "Event '%s' is exist!", name);
        return false;
    }
    sCommandStub stub;
    stub.id = m_lastEventId + 1;
    stub.name = name;
    stub.extraFlag = extraFlag;
    stub.repeatable = repeatable;
    if (!AddCommandStub(stub)) return false;
    m_lastEventId = stub.id;
    return true;
}

int CGameEventBus::GetEventIDByName(const char* name) const {
    if (!name) return -1;
    auto it = m_stubsByName.find(name);
    return it == m_stubsByName.end() ? -1 : it->second->id;
}

const sCommandStub* CGameEventBus::GetStub(int id) const {
    auto it = m_stubsById.find(id);
    return it == m_stubsById.end() ? nullptr : &it->second;
}

sCommandStub* CGameEventBus::FindStub(const char* name) {
    auto it = m_stubsByName.find(name);
    return it == m_stubsByName.end() ? nullptr : it->second;
}

bool CGameEventBus::CommandRegisterHandler(const char* name, Callback callback, int param) {
    if (!name) return false;
    sCommandStub* stub = FindStub(name);
    if (!stub) {
        box("Event Error", "Event '%s' Not Found!", name);
        return false;
    }
    stub->handlers.push_back(CmdCallbackEntry{std::move(callback), param});
    return true;
}

void CGameEventBus::ClearCallBackList() {
    for (auto& entry : m_stubsById) entry.second.handlers.clear();
}

bool CGameEventBus::SetCommandData(sCommand& command, int id) const {
    const sCommandStub* stub = GetStub(id);
    if (!stub) return false;
    command.stub = stub;
    return true;
}

bool CGameEventBus::SetCommandData(sCommand& command, const char* name) const {
    if (!name) return false;
    auto it = m_stubsByName.find(name);
    if (it == m_stubsByName.end()) {
        box("Event Error", "Event '%s' Not Found!", name);
        return false;
    }
    command.stub = it->second;
    return true;
}

void CGameEventBus::AddCommand(const sCommand& command) {
    if (!command.stub) return;
    if (!command.stub->repeatable) {
        for (const sCommand& queued : m_commandQueue) {
            if (queued.stub == command.stub && sameArgs(queued.args, command.args)) return;
        }
    }
    m_commandQueue.push_back(command);
}

void CGameEventBus::PushCommand(int id, const std::vector<std::string>& args) {
    sCommand command;
    if (!SetCommandData(command, id)) return;
    command.args = args;
    AddCommand(command);
}

void CGameEventBus::PushCommand(const char* name, const std::vector<std::string>& args) {
    if (!name) return;
    sCommand command;
    if (!SetCommandData(command, name)) return;
    command.args = args;
    AddCommand(command);
}

void CGameEventBus::PushDebug(DEBUGCOLOR colour, const char* format, ...) {
    char text[2048] = {0};
    if (format) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
    }
    PushCommand(GED_DEBUG_MSG, colour, static_cast<const char*>(text));
}

void CGameEventBus::PostFromAnyThread(int id, std::vector<std::string> args) {
    std::weak_ptr<CGameEventBus*> self = m_self;
    eng::MainQueue::shared().post([self, id, args = std::move(args)]() {
        if (auto bus = self.lock()) (*bus)->PushCommand(id, args);
    });
}

void CGameEventBus::AddDelayGroupCommand(const char* group, float seconds, const char* eventName,
                                         const std::vector<std::string>& args) {
    if (!group || !eventName) return;
    int eventId = GetEventIDByName(eventName);
    for (sDelayCommand& d : m_delayGroups) {
        if (d.name == group) {
            d.remaining = seconds;
            d.eventId = eventId;
            d.args = args;
            return;
        }
    }
    sDelayCommand d;
    d.name = group;
    d.eventId = eventId;
    d.skipFirstUpdate = true;
    d.remaining = seconds;
    d.args = args;
    m_delayGroups.push_back(std::move(d));
}

void CGameEventBus::ClearDelayGroupCommand(const char* group) {
    if (!group) return;
    for (auto it = m_delayGroups.begin(); it != m_delayGroups.end(); ++it) {
        if (it->name == group) {
            m_delayGroups.erase(it);
            return;
        }
    }
}

void CGameEventBus::UpdateDelayCommand(float dt) {
    for (auto it = m_delayGroups.begin(); it != m_delayGroups.end();) {
        if (it->skipFirstUpdate) {
            it->skipFirstUpdate = false;
            ++it;
            continue;
        }
        it->remaining -= dt;
        if (it->remaining <= 0.0f) {
            PushCommand(it->eventId, it->args);
            it = m_delayGroups.erase(it);
        } else {
            ++it;
        }
    }
}

void CGameEventBus::ProcessAllCommand() {
    // A handler that asks for delivery again joins the running pass instead
    // (the pass reaches everything queued meanwhile).
    if (m_delivering) return;
    m_delivering = true;
    // Indexes, not iterators: handlers append to the queue while it is walked
    // (deque appends keep the element being delivered where it is).
    for (std::size_t i = 0; i < m_commandQueue.size(); ++i) {
        const sCommand& command = m_commandQueue[i];
        m_currentCommand = &command;
        if (m_observer) m_observer(command);
        // Handlers registered while this event is delivered wait for the next one.
        const std::size_t registered = command.stub->handlers.size();
        for (std::size_t h = 0; h < registered && h < command.stub->handlers.size(); ++h) {
            // A copy: a handler may register others and move the list.
            CmdCallbackEntry entry = command.stub->handlers[h];
            if (entry.callback) entry.callback(command, entry.param);
        }
        m_currentCommand = nullptr;
    }
    m_commandQueue.clear();
    m_delivering = false;
}
