// A battle run in the battle scripts' place (--battle-driver):
//   copy:ID  plays dungeon copy ID: asks for the dungeon information, then
//            starts the copy; the local battle the start sets up is played
//            with the computer for camp 0, as game_battle plays it; once it
//            is decided the stop goes out with the battle's record, and the
//            run ends at the stop's result.
//   pvp      queues for a server battle and plays the presentation's part of
//            the battle the server then begins; the run ends once the
//            server's end has been shown.
// Once the game has started (GED_APPLICATION_INITED), before the first
// request, it sets the player's id and session as a login would. Every stage is printed as game_battle prints it ("STAGE s p" and
// its records), the outcome as "RESULT r" and the tally.
#pragma once

#include <string>
#include <vector>

class BattleRun {
public:
    // Parses the option's value; false with a message.
    bool parse(const std::string& spec, std::string& error);
    bool active() const { return m_mode != Mode::None; }

    // Before each frame: the run's requests and the presentation's part.
    void frameBoundary();
    // An event delivered during a frame.
    void eventDelivered(const std::string& name, const std::vector<std::string>& args);

    // The run reached its end (the host then ends the stage): the battle's,
    // or a refusal or lost link before it (not succeeded).
    bool finished() const { return m_finished; }
    bool succeeded() const { return m_finished && !m_failed; }

private:
    enum class Mode { None, Copy, Pvp };
    struct Stage {
        int state;
        int phase;
    };
    void finish();

    Mode m_mode = Mode::None;
    int m_copyId = 0;
    bool m_ready = false;           // the game has started
    bool m_started = false;         // the first requests went out
    bool m_copyAsked = false;       // the copy's start went out
    const void* m_begun = nullptr;  // the battle whose begin was called
    bool m_stopSent = false;
    bool m_exitShown = false;  // a server battle's end was shown
    bool m_finished = false;
    bool m_failed = false;
    std::vector<Stage> m_stages;
};
