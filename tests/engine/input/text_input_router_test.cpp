/*
 * Checks how eng::TextInputRouter shares input among its clients, using a recording client that
 * appends its callbacks to a log shared by the whole test. A client first registers with the
 * router and then attaches itself, and either side may refuse the change. Text and deletes go to
 * the attached client, while keyboard notices go to the registered ones. Comparing whole logs pins
 * down the order of calls as well as the calls that must not happen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/text_input_router.h"

namespace {

// Holds the log by reference, so the vector must outlive the client. The two flags are the answers
// to the veto questions, and tests flip them between calls to stage a refusal.
struct Field : eng::TextInputClient {
    Field(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
    bool canAttachWithIME() override { return allowAttach; }
    bool canDetachWithIME() override { return allowDetach; }
    void didAttachWithIME() override { log.push_back(name + ":attached"); }
    void didDetachWithIME() override { log.push_back(name + ":detached"); }
    void insertText(const std::string& t) override { log.push_back(name + ":insert:" + t); }
    void deleteBackward() override { log.push_back(name + ":delete"); }
    void keyboardWillShow(const eng::KeyboardInfo& i) override {
        // The cast keeps the entry a whole number: a height of 300 logs as "a:willShow:300",
        // without the decimals a floating-point value would print.
        log.push_back(name + ":willShow:" + std::to_string(static_cast<int>(i.end.size.height)));
    }
    void keyboardWillHide(const eng::KeyboardInfo&) override { log.push_back(name + ":willHide"); }
    std::string name;
    std::vector<std::string>& log;
    bool allowAttach = true, allowDetach = true;
};

TEST(TextInputRouter, VetoesDecideWhoIsAttached) {
    struct Case {
        const char* name;
        bool aDetach, bAttach;
        const char* attachedAfter;
        std::vector<std::string> log;
    };
    // In the last row the log has no "a:detached", so the newcomer's refusal must count before the
    // attached client is told to go.
    const Case cases[] = {
        {"both agree", true, true, "b", {"a:attached", "a:detached", "b:attached"}},
        {"attached one refuses to go", false, true, "a", {"a:attached"}},
        {"new one refuses to come", true, false, "a", {"a:attached"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        eng::TextInputRouter router;
        // Declared after the router, so the clients are destroyed while it still exists.
        Field a("a", log), b("b", log);
        ASSERT_TRUE(a.registerWith(router));
        ASSERT_TRUE(b.registerWith(router));
        ASSERT_TRUE(a.attachWithIME());
        a.allowDetach = c.aDetach;
        b.allowAttach = c.bAttach;
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        EXPECT_EQ(b.attachWithIME(), std::string(c.attachedAfter) == "b");
        EXPECT_EQ(router.attached(), std::string(c.attachedAfter) == "b" ? &b : &a);
        EXPECT_EQ(log, c.log);
    }
}

TEST(TextInputRouter, TextGoesToTheAttachedOneNoticesToAll) {
    std::vector<std::string> log;
    eng::TextInputRouter router;
    Field a("a", log), b("b", log), loose("loose", log);
    a.registerWith(router);
    b.registerWith(router);
    router.insertText("x");               // nobody attached
    EXPECT_FALSE(loose.attachWithIME());  // not registered
    b.attachWithIME();
    router.insertText("hi");
    // Empty text is dropped: the expected log goes from "b:insert:hi" straight to "b:delete".
    router.insertText("");
    router.deleteBackward();
    eng::KeyboardInfo info;
    info.end = eng::Rect(0, 0, 1136, 300);
    router.keyboardWillShow(info);
    // The refused detach must log nothing and leave b attached, so that the second try yields the
    // single "b:detached".
    b.allowDetach = false;
    EXPECT_FALSE(b.detachWithIME());
    b.allowDetach = true;
    EXPECT_TRUE(b.detachWithIME());
    // b has detached by now but still gets the notice, since being registered is enough.
    router.keyboardWillHide(info);
    EXPECT_EQ(log, (std::vector<std::string>{"b:attached", "b:insert:hi", "b:delete", "a:willShow:300",
                                             "b:willShow:300", "b:detached", "a:willHide", "b:willHide"}));
}

TEST(TextInputRouter, ADyingClientDetachesFirst) {
    std::vector<std::string> log;
    eng::TextInputRouter router;
    auto field = std::make_unique<Field>("f", log);
    field->registerWith(router);
    field->attachWithIME();
    field->allowDetach = false;  // its veto does not keep a dead client
    field.reset();
    EXPECT_EQ(router.attached(), nullptr);
    EXPECT_EQ(router.clientCount(), 0u);
    // (its own override is gone by then: only the base part is left)
    EXPECT_EQ(log, (std::vector<std::string>{"f:attached"}));
    router.insertText("after");  // reaches nothing, crashes nothing
    router.keyboardWillHide(eng::KeyboardInfo{});
    EXPECT_EQ(log.size(), 1u);

    // A client that goes away during a notice is skipped, not called.
    Field a("a", log);
    auto b = std::make_unique<Field>("b", log);
    struct Killer : Field {
        using Field::Field;
        // Logs first, then destroys the victim while the router is still going through its
        // clients. The victim pointer must be set before any notice arrives, as it is dereferenced
        // unchecked.
        void keyboardWillHide(const eng::KeyboardInfo& i) override {
            Field::keyboardWillHide(i);
            victim->reset();
        }
        std::unique_ptr<Field>* victim = nullptr;
    } killer("k", log);
    killer.victim = &b;
    // Registered before b so that its notice comes first. The other way round, b would already
    // have been called when it dies.
    killer.registerWith(router);
    b->registerWith(router);
    log.clear();
    router.keyboardWillHide(eng::KeyboardInfo{});
    EXPECT_EQ(log, (std::vector<std::string>{"k:willHide"}));
}

}  // namespace
