// The desktop's stand-in for the Java side's device and SDK classes.
//
// The device id and IP come from the host's options. The account SDK
// answers from a script file, one directive a line ("#" starts a comment):
//   init CODE                     the answer to the next "init" call
//   login CODE ACCOUNT SESSION    the answer to the next "login" call
//   pay CODE TEXT...              the answer to the next "pay" call
//   userinfo FRAME TEXT...        the SDK writes its user-info file at FRAME
//   missing CLASS METHOD          that Java method does not exist
// Answers are taken in turn per method; each callback runs at the next
// frame boundary, as the Java side posts it to the game's thread. A call
// with no answer left gets none.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

class SdkStandIn {
public:
    // False with a message naming the line on a bad script.
    bool load(const std::string& text, std::string& error);
    // Defines the rows of the desktop Java table (device id, IP, the SDK).
    void install(const std::string& deviceId, const std::string& ip, const std::string& storageFolder);
    // Runs at the boundary before frame `frame` (1-based): the callbacks
    // queued by calls of the frame before, and the file writes due.
    void frameBoundary(long frame);

private:
    struct Answer {
        int code = 0;
        std::vector<std::string> texts;
    };
    struct FileWrite {
        long frame;
        std::string text;
    };
    bool missing(const std::string& cls, const std::string& method) const {
        return m_missing.count({cls, method}) != 0;
    }

    std::deque<Answer> m_init, m_login, m_pay;
    std::vector<FileWrite> m_writes;
    std::set<std::pair<std::string, std::string>> m_missing;
    std::vector<std::pair<char, Answer>> m_pending;  // 'i', 'l', 'p'
    std::string m_storage;
};
