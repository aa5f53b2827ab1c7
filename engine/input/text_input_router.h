// The text-input router: one client at a time receives what the keyboard
// types.
//
// A client registers while it may take input. Attaching goes through the
// vetoes: the attached client's `canDetachWithIME`, then the new one's
// `canAttachWithIME`; then the old one's `didDetachWithIME` and the new one's
// `didAttachWithIME`. Inserted text and delete-backward go to the attached
// client; keyboard notices go to every registered client. A client that dies
// detaches first (without asking it) and unregisters. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace eng {

class TextInputRouter;

// Where the keyboard is and how long its animation takes.
struct KeyboardInfo {
    Rect begin;
    Rect end;
    float duration = 0;
};

class TextInputClient {
public:
    virtual ~TextInputClient();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return true; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const std::string& /*text*/) {}
    virtual void deleteBackward() {}
    virtual void keyboardWillShow(const KeyboardInfo& /*info*/) {}
    virtual void keyboardDidShow(const KeyboardInfo& /*info*/) {}
    virtual void keyboardWillHide(const KeyboardInfo& /*info*/) {}
    virtual void keyboardDidHide(const KeyboardInfo& /*info*/) {}

    // Registers with `router` (one router at a time); true when registered.
    bool registerWith(TextInputRouter& router);
    void unregister();
    // Through the router's vetoes; false when not registered or vetoed.
    bool attachWithIME();
    bool detachWithIME();
    bool isAttached() const;
    TextInputRouter* router() const { return m_router; }

private:
    friend class TextInputRouter;
    TextInputRouter* m_router = nullptr;
};

class TextInputRouter {
public:
    TextInputRouter() = default;
    ~TextInputRouter();
    TextInputRouter(const TextInputRouter&) = delete;
    TextInputRouter& operator=(const TextInputRouter&) = delete;

    bool add(TextInputClient* client);
    // Detaches it first when it is attached (without the veto).
    void remove(TextInputClient* client);
    void removeAll();
    bool attach(TextInputClient* client);
    bool detach(TextInputClient* client);
    TextInputClient* attached() const { return m_attached; }
    bool has(const TextInputClient* client) const;
    std::size_t clientCount() const { return m_clients.size(); }

    // What the keyboard delivers.
    void insertText(const std::string& text);
    void deleteBackward();
    void keyboardWillShow(const KeyboardInfo& info);
    void keyboardDidShow(const KeyboardInfo& info);
    void keyboardWillHide(const KeyboardInfo& info);
    void keyboardDidHide(const KeyboardInfo& info);

private:
    template <class F>
    void toAll(F f);

    std::vector<TextInputClient*> m_clients;
    TextInputClient* m_attached = nullptr;
};

}  // namespace eng
