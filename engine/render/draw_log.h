// A record of what the drawing pass did, for tests that need no pixels:
// node visits and draws (by a name the caller gives), scissor on and off
// with the box, stencil fills and buffer swaps, in order.
#pragma once

#include <string>
#include <vector>

namespace eng {

class DrawLog {
public:
    enum class Kind { VISIT, DRAW, SCISSOR_ON, SCISSOR_OFF, STENCIL_FILL, SWAP };
    struct Entry {
        Kind kind;
        std::string name;
        int box[4];
    };

    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    void add(Kind kind, const std::string& name = std::string(), int x = 0, int y = 0, int w = 0, int h = 0);
    const std::vector<Entry>& entries() const { return m_entries; }
    // The names of the entries of one kind, in order.
    std::vector<std::string> names(Kind kind) const;
    int count(Kind kind) const;
    void clear() { m_entries.clear(); }

private:
    bool m_enabled = false;  // tests switch it on; a long run would only grow it
    std::vector<Entry> m_entries;
};

}  // namespace eng
