/*
 * Links a table of events, a queue and a list of timed groups. A name or id is resolved to a table
 * entry when a command is built; the command then carries a pointer to that entry, so its handlers
 * are read at delivery, not at queuing. Every way of queuing ends in AddCommand, where duplicates
 * are dropped. Tick first turns expired groups into queued commands and then delivers, so such an
 * event normally reaches its handlers in the frame its time runs out.
 */
#include "core/events/game_event_bus.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "engine/base/diagnostics.h"
#include "engine/base/main_queue.h"

namespace {

// Message boxes of the bus are formatted into 128 bytes; longer texts are cut.
void box(const char* title, const char* format, const char* name) {
    char text[128];
    std::snprintf(text, sizeof text, format, name);
    eng::messageBox(text, title);
}

std::size_t commandHash(const sCommand& command) {
    std::hash<std::string_view> h;
    // The entry's address stands for the event, as there is one entry per event. Equal hashes only
    // name candidates; SeenNonRepeatable compares the contents.
    std::size_t seed = std::hash<const void*>()(command.stub);
    for (const std::string& a : command.args) {
        // Boost-style mix; the length joins in so {"ab"} and {"a","b"} differ.
        seed ^= h(a) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        seed ^= a.size() + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

}  // namespace

// Has to run before the first NewCommandRegister: until then m_lastEventId is 0, and a run-time
// event would get id 1.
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
    // Both keys are tested before anything is stored, so a refused entry leaves no trace in any of
    // the indexes.
    if (m_stubsById.count(stub.id) || m_stubsByName.count(stub.name)) return false;
    // Map nodes stay where they are as the table grows. The name index, the id index and the
    // queued commands all rely on that, as they keep plain pointers to this entry.
    sCommandStub& stored = m_stubsById[stub.id];
    stored = stub;
    m_stubsByName[stored.name] = &stored;
    // Ids are small and dense (standard ones, then run-time ones counting up).
    if (stub.id >= 0 && stub.id < (1 << 20)) {
        // Ids outside the range above are reachable through the map alone, which keeps one huge id
        // from growing this vector to match.
        if (static_cast<std::size_t>(stub.id) >= m_stubByIndex.size())
            m_stubByIndex.resize(static_cast<std::size_t>(stub.id) + 1, nullptr);
        m_stubByIndex[static_cast<std::size_t>(stub.id)] = &stored;
    }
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
    // Moved on only after success, so a refused name uses up no id: after Init the first accepted
    // event gets 355, the next 356.
    m_lastEventId = stub.id;
    return true;
}

int CGameEventBus::GetEventIDByName(const char* name) const {
    if (!name) return -1;
    auto it = m_stubsByName.find(name);
    return it == m_stubsByName.end() ? -1 : it->second->id;
}

const sCommandStub* CGameEventBus::GetStub(int id) const {
    // The vector answers for small ids without a tree search; a gap in it or an id outside it
    // falls through to the map.
    if (id >= 0 && static_cast<std::size_t>(id) < m_stubByIndex.size() && m_stubByIndex[static_cast<std::size_t>(id)])
        return m_stubByIndex[static_cast<std::size_t>(id)];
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
    // Nothing checks for an equal handler, so registering the same one twice makes it run twice
    // per event.
    stub->handlers.push_back(CmdCallbackEntry{std::move(callback), param});
    return true;
}

void CGameEventBus::ClearCallBackList() {
    for (auto& entry : m_stubsById) {
        auto& handlers = entry.second.handlers;
        if (m_delivering && !handlers.empty()) {
            // A handler of this list may be the one running right now.
            m_retiredHandlers.push_back(std::move(handlers));
            // A moved-from deque has no guaranteed content, so it is emptied explicitly. Size 0 is
            // also what ends the handler loop in ProcessAllCommand.
            handlers = {};
        } else {
            handlers.clear();
        }
    }
}

bool CGameEventBus::SetCommandData(sCommand& command, int id) const {
    const sCommandStub* stub = GetStub(id);
    // An unknown id fails silently, while the form taking a name shows a message box.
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

bool CGameEventBus::SeenNonRepeatable(const sCommand& command) {
    const std::size_t hash = commandHash(command);
    auto range = m_queuedByHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        const sCommand& queued = m_commandQueue[it->second];
        if (queued.stub == command.stub && queued.args == command.args) return true;
    }
    // The size is the index the command is about to get: with three events queued it is filed
    // under 3. The caller must therefore append it at once, and nothing may be removed from the
    // queue without emptying this index too.
    m_queuedByHash.emplace(hash, m_commandQueue.size());
    return false;
}

void CGameEventBus::AddCommand(const sCommand& command) {
    if (!command.stub) return;
    if (!command.stub->repeatable && SeenNonRepeatable(command)) return;
    m_commandQueue.push_back(command);
}

void CGameEventBus::AddCommand(sCommand&& command) {
    if (!command.stub) return;
    // The duplicate test reads the arguments, so it has to come before the move below.
    if (!command.stub->repeatable && SeenNonRepeatable(command)) return;
    m_commandQueue.push_back(std::move(command));
}

void CGameEventBus::PushCommand(int id, std::vector<std::string> args) {
    sCommand command;
    if (!SetCommandData(command, id)) return;
    command.args = std::move(args);
    AddCommand(std::move(command));
}

void CGameEventBus::PushCommand(const char* name, std::vector<std::string> args) {
    if (!name) return;
    sCommand command;
    if (!SetCommandData(command, name)) return;
    command.args = std::move(args);
    AddCommand(std::move(command));
}

void CGameEventBus::PushDebug(DEBUGCOLOR colour, const char* format, ...) {
    char text[2048] = {0};
    if (format) {
        va_list ap;
        va_start(ap, format);
        std::vsnprintf(text, sizeof text, format, ap);
        va_end(ap);
    }
    // Sends two arguments, the colour as decimal text and the message, cut to 2047 characters. The
    // standard table makes this event non-repeatable, so the same colour and text queued twice
    // within a pass is delivered once.
    PushCommand(GED_DEBUG_MSG, colour, static_cast<const char*>(text));
}

void CGameEventBus::PostFromAnyThread(int id, std::vector<std::string> args) {
    // The task holds a weak pointer instead of `this`. m_self is destroyed with the bus, so lock()
    // then fails. Table lookup and duplicate test wait until the task runs on the main thread.
    std::weak_ptr<CGameEventBus*> self = m_self;
    eng::MainQueue::shared().post([self, id, args = std::move(args)]() mutable {
        if (auto bus = self.lock()) (*bus)->PushCommand(id, std::move(args));
    });
}

void CGameEventBus::AddDelayGroupCommand(const char* group, float seconds, const char* eventName,
                                         const std::vector<std::string>& args) {
    if (!group || !eventName) return;
    // Resolved now, not when the time runs out. An unknown name gives -1 without a message box,
    // and the group is still kept.
    int eventId = GetEventIDByName(eventName);
    for (sDelayCommand& d : m_delayGroups) {
        if (d.name == group) {
            // A group that exists is restarted in place, with its skipFirstUpdate flag left as it
            // stands.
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
        // With 0.05 seconds and updates of 0.03, the first update only clears the flag, the second
        // leaves 0.02, and the third reaches -0.01 and queues the event.
        if (it->skipFirstUpdate) {
            it->skipFirstUpdate = false;
            ++it;
            continue;
        }
        it->remaining -= dt;
        if (it->remaining <= 0.0f) {
            // The arguments can be moved out because the group is erased right after.
            PushCommand(it->eventId, std::move(it->args));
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
        // The second test stops the loop when a handler has cleared the lists, since `registered`
        // is then larger than what is left.
        for (std::size_t h = 0; h < registered && h < command.stub->handlers.size(); ++h) {
            // No copy: appending to a deque leaves its entries in place, and a
            // cleared list waits in m_retiredHandlers until the pass ends.
            const CmdCallbackEntry& entry = command.stub->handlers[h];
            if (entry.callback) entry.callback(command, entry.param);
        }
        m_currentCommand = nullptr;
    }
    // Queue and duplicate index go together, as the index holds positions in this queue. From here
    // on an event equal to a delivered one can be queued again.
    m_commandQueue.clear();
    m_queuedByHash.clear();
    m_retiredHandlers.clear();
    m_delivering = false;
}
