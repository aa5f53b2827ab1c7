// One outgoing request on its way: the message (owned), whether the waiting
// indicator is shown for it, whether it is resent after a reconnect, and the
// id of the reply it waits for. Senders autorelease it and hand it to the
// network manager, which keeps it in its reply wait list.
#pragma once

#include <memory>

#include "engine/base/object.h"
#include "net/packet.h"

class CMsgCache : public eng::Object {
public:
    // Takes ownership of the message: show-waiting on, resend off, reply -1.
    explicit CMsgCache(PacketInterface* message) : m_message(message) {}

    PacketInterface* message() const { return m_message.get(); }
    bool showWaiting() const { return m_showWaiting; }
    void setShowWaiting(bool on) { m_showWaiting = on; }
    bool resend() const { return m_resend; }
    void setResend(bool on) { m_resend = on; }
    int replyId() const { return m_replyId; }
    void setReplyId(int id) { m_replyId = id; }

private:
    std::unique_ptr<PacketInterface> m_message;
    bool m_showWaiting = true;
    bool m_resend = false;
    int m_replyId = -1;
};
