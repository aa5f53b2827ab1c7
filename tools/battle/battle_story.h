// The battle told as a person follows it: one line per event (the round, the
// acting card or commander by its card-table name, the skill by name, its
// targets, hit points before and after, deaths, deals and plays) and a
// closing summary. Beside it, the watch that sees a battle can no longer
// change: a round that changed nothing, with no card left to deal or act.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace battle {
class combat;
}

namespace battle_tool {

class battle_story {
public:
    explicit battle_story(std::ostream& out) : m_out(out) {}

    // One stage as the battle reports it: its records and what changed since
    // the stage before.
    void stage(const battle::combat& b);
    // "attacker wins in round 12: commander HP 30 : 0, 5 cards played, 3 killed".
    void summary(const battle::combat& b) const;

private:
    struct seen {
        int camp = 0;
        int area = -1;
        int pos = -1;
        int32_t hp = 0;
    };
    std::string name(const battle::combat& b, int32_t id, bool with_camp = true) const;
    void line(const battle::combat& b, const std::string& text) const;

    std::ostream& m_out;
    std::map<int32_t, seen> m_seen;
    std::set<int32_t> m_dead;
    int m_played = 0;
    int m_killed = 0;
};

// Sees the end of each round; `stalled()` once a round changed no object and
// neither camp holds a card to deal, play or fight with.
class stall_watch {
public:
    void round_end(const battle::combat& b);
    bool stalled() const { return m_stalled; }

private:
    std::vector<int32_t> m_last;
    bool m_stalled = false;
};

// "attacker", "defender".
const char* camp_name(int camp);

}  // namespace battle_tool
