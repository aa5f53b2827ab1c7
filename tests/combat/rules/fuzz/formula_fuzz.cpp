// Arbitrary text as combat formulas, conditions, list cells and as every
// combat table: nothing may crash, however malformed the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "combat/condition.h"
#include "combat/expression.h"
#include "combat/object_card.h"
#include "combat/skill_manager.h"
#include "combat/tab_table.h"
#include "core/tab/tab.h"

// Turns the raw bytes into one string and hands it in turn to the expression, condition and
// integer list parsers, then to the table loader. Results are discarded, so only a crash counts as
// a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    battle::object_card card(1001);

    std::string copy = text;
    if (auto e = battle::expression::create(copy)) {
        e->set_object(&card);
        (void)e->evaluate();
    }
    if (auto c = battle::condition_expression::create(text)) (void)c->test(&card);
    (void)battle::expr_evaluation(&card, text);
    (void)battle::parse_int_list(text.c_str(), battle::DROP_BOTH);

    LoadTable table;
    if (table.ReadFileFromText("fuzz", text.data(), text.size())) {
        battle::tab_table_source view(table);
        battle::skill_manager store;
        // The lookup ignores the table id, so whatever table the store asks for, it reads the same
        // parsed text.
        store.init([&](int) -> const battle::table_source* { return &view; });
    }
    return 0;
}
