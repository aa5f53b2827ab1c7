// The event bus: carries every notification of the game from its producers
// to the handlers registered for it (mostly window scripts).
//
// Rules the game relies on:
// - Events are filed by id and by name. The 354 standard ones come from
//   GetStandardCommandStub(); the scripts add run-time events from id 355 on,
//   and ids are never reused.
// - A non-repeatable event equal (same event, same argument texts) to one
//   still in the queue is dropped. Events already delivered in the current
//   pass stay in the queue until the pass ends, so they count too.
// - Delivery runs once a frame, in queue order; each handler registered when
//   an event's delivery begins is called in registration order. Events queued
//   during delivery are delivered in the same pass; the queue is empty after.
// - A delay group queues its event once its time has run out; it is not
//   counted down in the first update after its creation.
// - Main thread only. Other threads hand their events over through
//   eng::MainQueue (PostFromAnyThread does that).
//
// CGameEventSystem is this bus as the scheduled, process-wide node.
#pragma once

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/game_event_table.h"

class CGameEventBus {
public:
    using Callback = std::function<void(const sCommand&, int)>;

    struct sDelayCommand {
        std::string name;
        int eventId = -1;
        bool skipFirstUpdate = true;
        float remaining = 0.0f;
        std::vector<std::string> args;
    };

    CGameEventBus() = default;
    virtual ~CGameEventBus() = default;
    CGameEventBus(const CGameEventBus&) = delete;
    CGameEventBus& operator=(const CGameEventBus&) = delete;

    // Event table.
    // Registers the standard entries. A clash shows "Event Error" and stops
    // registering; run-time ids still start at 355 either way.
    bool Init();
    bool AddCommandStub(const sCommandStub& stub);
    bool NewCommandRegister(const char* name, bool extraFlag, bool repeatable);
    int GetEventIDByName(const char* name) const;
    const sCommandStub* GetStub(int id) const;
    int GetLastEventId() const { return m_lastEventId; }

    // Handlers.
    bool CommandRegisterHandler(const char* name, Callback callback, int param);
    void ClearCallBackList();

    // Queuing.
    bool SetCommandData(sCommand& command, int id) const;
    bool SetCommandData(sCommand& command, const char* name) const;
    void AddCommand(const sCommand& command);
    void AddCommand(sCommand&& command);
    // The argument vector is taken over: pass an rvalue to avoid a copy.
    void PushCommand(int id, std::vector<std::string> args);
    void PushCommand(const char* name, std::vector<std::string> args);
    void PushCommand(GAME_EVENT_ID id, std::vector<std::string> args) {
        PushCommand(static_cast<int>(id), std::move(args));
    }
    // Typed forms: each argument becomes one text (sCommand::PushHelper).
    template <class... Args>
    void PushCommand(GAME_EVENT_ID id, const Args&... args) {
        sCommand command;
        if (!SetCommandData(command, static_cast<int>(id))) return;
        (command.PushHelper(args), ...);
        AddCommand(std::move(command));
    }
    template <class... Args>
    void PushCommand(const char* name, const Args&... args) {
        if (!name) return;
        sCommand command;
        if (!SetCommandData(command, name)) return;
        (command.PushHelper(args), ...);
        AddCommand(std::move(command));
    }
    void PushDebug(DEBUGCOLOR colour, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Queues the event on the main thread from any thread: the event waits
    // in eng::MainQueue until the next frame drains it, and is dropped when
    // the bus is gone by then.
    void PostFromAnyThread(int id, std::vector<std::string> args);

    // Delay groups.
    void AddDelayGroupCommand(const char* group, float seconds, const char* eventName,
                              const std::vector<std::string>& args);
    void ClearDelayGroupCommand(const char* group);
    const std::list<sDelayCommand>& DelayGroups() const { return m_delayGroups; }

    // Per frame: the delay groups, then delivery.
    void UpdateDelayCommand(float dt);
    void ProcessAllCommand();
    void Tick(float dt) {
        UpdateDelayCommand(dt);
        ProcessAllCommand();
    }

    // The event being delivered, or null outside delivery.
    const sCommand* CurrentCommand() const { return m_currentCommand; }
    std::size_t QueuedCount() const { return m_commandQueue.size(); }

    // Called with every event as its delivery begins (the host's trace).
    void SetDeliveryObserver(std::function<void(const sCommand&)> observer) { m_observer = std::move(observer); }

private:
    sCommandStub* FindStub(const char* name);
    // True when an equal non-repeatable event is already queued; otherwise
    // files `command` (about to be appended) in the duplicate index.
    bool SeenNonRepeatable(const sCommand& command);

    std::map<std::string, sCommandStub*> m_stubsByName;
    std::map<int, sCommandStub> m_stubsById;
    std::vector<sCommandStub*> m_stubByIndex;  // m_stubsById by id, for the push path
    int m_lastEventId = 0;
    std::deque<sCommand> m_commandQueue;
    // Non-repeatable queued events by hash of (event, arguments) -> queue
    // index; emptied with the queue.
    std::unordered_multimap<std::size_t, std::size_t> m_queuedByHash;
    // Handler lists cleared during delivery; freed when the pass ends, so a
    // running handler is never destroyed under itself.
    std::list<std::deque<CmdCallbackEntry>> m_retiredHandlers;
    const sCommand* m_currentCommand = nullptr;
    bool m_delivering = false;
    std::list<sDelayCommand> m_delayGroups;
    std::function<void(const sCommand&)> m_observer;
    std::shared_ptr<CGameEventBus*> m_self = std::make_shared<CGameEventBus*>(this);
};
