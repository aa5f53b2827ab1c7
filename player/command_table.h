// Command tables of the request builders: one row per command with what it
// sends; a row without a sender, or a command without a row, sends nothing.
#pragma once

#include <cstddef>

namespace player {

template <class Send>
struct CommandRow {
    int cmd;
    Send send;
};

template <class Row, std::size_t N, class... Args>
int runCommand(const Row (&rows)[N], int cmd, Args... args) {
    for (const Row& row : rows)
        if (row.cmd == cmd) return row.send ? row.send(args...) : 0;
    return 0;
}

}  // namespace player
