// The request commands' named values: each is the number the server and
// the scripts use, and an event argument made from one reads as the plain
// number would.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/events/game_event_bus.h"
#include "player/player_data.h"

namespace {

// Guards against an enumerator drifting from the number on the wire.
TEST(CommandValues, EachNameHasItsNumber) {
    // The expected numbers are written out as literals, so renumbering an enumerator fails here.
    // The listed values have gaps, such as friend 5 to 7 and shop 0, 2, 4, so they cannot be left
    // to automatic numbering.
    const struct {
        const char* name;
        int value, expected;
    } cases[] = {
        {"FRIEND_CMD_INVITE", FRIEND_CMD_INVITE, 0},
        {"FRIEND_CMD_LIST_FRIEND", FRIEND_CMD_LIST_FRIEND, 1},
        {"FRIEND_CMD_ACCEPT_INVITE", FRIEND_CMD_ACCEPT_INVITE, 2},
        {"FRIEND_CMD_REFUSE_INVITE", FRIEND_CMD_REFUSE_INVITE, 3},
        {"FRIEND_CMD_DELETE", FRIEND_CMD_DELETE, 4},
        {"FRIEND_CMD_LIST_INVITE", FRIEND_CMD_LIST_INVITE, 5},
        {"FRIEND_CMD_RESPONSE_INVITE", FRIEND_CMD_RESPONSE_INVITE, 7},
        {"FRIEND_CMD_NEW_INVITE_NOTIFY", FRIEND_CMD_NEW_INVITE_NOTIFY, 8},
        {"FRIEND_CMD_REMOVE_NOTIFY", FRIEND_CMD_REMOVE_NOTIFY, 9},
        {"FRIEND_CMD_NEW_FRIEND_NOTIFY", FRIEND_CMD_NEW_FRIEND_NOTIFY, 10},
        {"MAIL_CMD_LIST", MAIL_CMD_LIST, 0},
        {"MAIL_CMD_READ", MAIL_CMD_READ, 2},
        {"MAIL_CMD_DELETE", MAIL_CMD_DELETE, 3},
        {"SHOP_CMD_LIST", SHOP_CMD_LIST, 0},
        {"SHOP_CMD_BUY", SHOP_CMD_BUY, 2},
        {"SHOP_CMD_REFRESH", SHOP_CMD_REFRESH, 4},
        {"PROP_CMD_BUY", PROP_CMD_BUY, 1},
        {"TASK_CMD_COMPLETE", TASK_CMD_COMPLETE, 0},
        {"TASK_CMD_UPDATE", TASK_CMD_UPDATE, 1},
        {"SETTING_CMD_BASE", SETTING_CMD_BASE, 0},
        {"SETTING_CMD_CARDBACK", SETTING_CMD_CARDBACK, 1},
        {"SETTING_CMD_DIALOGUE", SETTING_CMD_DIALOGUE, 3},
        {"SETTING_CMD_ROLENAME", SETTING_CMD_ROLENAME, 5},
        {"SETTING_CMD_PORTRAIT", SETTING_CMD_PORTRAIT, 6},
        {"LADDER_CMD_WIN_RANK", LADDER_CMD_WIN_RANK, 5},
    };
    // The name is added to the message because a failure inside the loop would otherwise show two
    // bare numbers. EXPECT lets the remaining rows run after a mismatch.
    for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

// Sends commands through a bus of its own and returns their arguments as the handler receives
// them. A "|" closes each command, so arguments sliding from one command into the next change the
// result. The handler is registered before the push and writes to a local by reference, which
// holds because the queue is processed before the function returns.
std::vector<std::string> queued(const std::function<void(CGameEventBus&)>& push) {
    CGameEventBus bus;
    EXPECT_TRUE(bus.Init());
    std::vector<std::string> got;
    // The handler is registered by the event's name while the pushes use its id, so the two must
    // refer to the same command for anything to arrive.
    bus.CommandRegisterHandler(
        "GED_FRIEND_OP_RESULT",
        [&](const sCommand& c, int) {
            for (const auto& a : c.args) got.push_back(a);
            got.push_back("|");
        },
        0);
    push(bus);
    bus.ProcessAllCommand();
    return got;
}

// Guards against a typed event argument of one of these types being written
// other than as its decimal digits (a negative value with its "-").
TEST(CommandValues, EventArgumentsReadAsTheirNumbers) {
    // The values are passed as enumerators, without a cast to int, so the bus has to pick the
    // conversion from their types. -40000 does not fit in 16 bits, so a conversion through a short
    // would change it.
    const auto named = queued([](CGameEventBus& bus) {
        bus.PushCommand(GED_FRIEND_OP_RESULT, static_cast<RESULT>(-3), FRIEND_CMD_DELETE, std::string("x"));
        bus.PushCommand(GED_FRIEND_OP_RESULT, MAIL_CMD_READ, SHOP_CMD_REFRESH, PROP_CMD_BUY);
        bus.PushCommand(GED_FRIEND_OP_RESULT, TASK_CMD_UPDATE, SETTING_CMD_PORTRAIT, LADDER_CMD_WIN_RANK);
        bus.PushCommand(GED_FRIEND_OP_RESULT, static_cast<FRIEND_CMD>(-1), static_cast<SHOP_CMD>(-40000));
    });
    // The same commands in the same order with plain integers. A change to one list needs the same
    // change in the other.
    const auto plain = queued([](CGameEventBus& bus) {
        bus.PushCommand(GED_FRIEND_OP_RESULT, -3, 4, std::string("x"));
        bus.PushCommand(GED_FRIEND_OP_RESULT, 2, 4, 1);
        bus.PushCommand(GED_FRIEND_OP_RESULT, 1, 6, 5);
        bus.PushCommand(GED_FRIEND_OP_RESULT, -1, -40000);
    });
    EXPECT_EQ(named, plain);
    // Comparing the two lists is not enough, since both could be wrong in the same way; this fixes
    // the actual text.
    EXPECT_EQ(named, (std::vector<std::string>{"-3", "4", "x", "|", "2", "4", "1", "|", "1", "6", "5", "|", "-1",
                                               "-40000", "|"}));
}

}  // namespace
