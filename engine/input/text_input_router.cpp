/*
 * Keeps the list of registered clients and the one attached client in step with each client's back
 * pointer, m_router. Client methods forward to the router they are registered with, and the router
 * makes the changes and calls the client's hooks. An attached client is always a registered one
 * when attach accepts it.
 */
#include "engine/input/text_input_router.h"

#include <algorithm>

namespace eng {

// By now the derived part is gone, so didDetachWithIME runs as the base version. A class that
// needs its own version called has to unregister in its own destructor.
TextInputClient::~TextInputClient() { unregister(); }

bool TextInputClient::registerWith(TextInputRouter& router) { return router.add(this); }

void TextInputClient::unregister() {
    if (m_router) m_router->remove(this);
}

bool TextInputClient::attachWithIME() { return m_router && m_router->attach(this); }

bool TextInputClient::detachWithIME() { return m_router && m_router->detach(this); }

bool TextInputClient::isAttached() const { return m_router && m_router->attached() == this; }

// Clears the back pointer of each remaining client, so one that outlives the router does not call
// into it.
TextInputRouter::~TextInputRouter() { removeAll(); }

bool TextInputRouter::has(const TextInputClient* client) const {
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

bool TextInputRouter::add(TextInputClient* client) {
    if (!client) return false;
    if (has(client)) return true;
    // A client registered with another router is refused and has to unregister there first.
    if (client->m_router) return false;
    client->m_router = this;
    m_clients.push_back(client);
    return true;
}

void TextInputRouter::remove(TextInputClient* client) {
    if (!client || !has(client)) return;
    if (m_attached == client) {
        // Cleared before the callback, so isAttached is already false inside it.
        m_attached = nullptr;
        client->didDetachWithIME();
    }
    m_clients.erase(std::find(m_clients.begin(), m_clients.end(), client));
    client->m_router = nullptr;
}

void TextInputRouter::removeAll() {
    // Works on a copy because remove erases from m_clients.
    std::vector<TextInputClient*> clients = m_clients;
    for (TextInputClient* c : clients) remove(c);
}

bool TextInputRouter::attach(TextInputClient* client) {
    if (!client || !has(client)) return false;
    // Attaching the attached client again succeeds without vetoes or callbacks.
    if (m_attached == client) return true;
    // Both vetoes come before any change, so a refusal by either side leaves the old client
    // attached.
    if (m_attached && !m_attached->canDetachWithIME()) return false;
    if (!client->canAttachWithIME()) return false;
    if (TextInputClient* old = m_attached) {
        // During the old client's callback no client is attached; the new one takes over after it
        // returns.
        m_attached = nullptr;
        old->didDetachWithIME();
    }
    m_attached = client;
    client->didAttachWithIME();
    return true;
}

bool TextInputRouter::detach(TextInputClient* client) {
    if (!client || m_attached != client) return false;
    if (!client->canDetachWithIME()) return false;
    m_attached = nullptr;
    client->didDetachWithIME();
    return true;
}

void TextInputRouter::insertText(const std::string& text) {
    // Text that arrives with no client attached is dropped, not kept for the next one.
    if (m_attached && !text.empty()) m_attached->insertText(text);
}

void TextInputRouter::deleteBackward() {
    if (m_attached) m_attached->deleteBackward();
}

// Can be defined here because its callers are the four notices below. A client registered during a
// notice is not in the snapshot and gets the next one.
template <class F>
void TextInputRouter::toAll(F f) {
    // A notice may make a client go: walk a snapshot, re-checking each.
    std::vector<TextInputClient*> clients = m_clients;
    for (TextInputClient* c : clients)
        if (has(c)) f(c);
}

void TextInputRouter::keyboardWillShow(const KeyboardInfo& info) {
    toAll([&](TextInputClient* c) { c->keyboardWillShow(info); });
}
void TextInputRouter::keyboardDidShow(const KeyboardInfo& info) {
    toAll([&](TextInputClient* c) { c->keyboardDidShow(info); });
}
void TextInputRouter::keyboardWillHide(const KeyboardInfo& info) {
    toAll([&](TextInputClient* c) { c->keyboardWillHide(info); });
}
void TextInputRouter::keyboardDidHide(const KeyboardInfo& info) {
    toAll([&](TextInputClient* c) { c->keyboardDidHide(info); });
}

}  // namespace eng
