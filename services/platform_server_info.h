// The platform's server list: an XML document from which the client keeps
// the game URLs (announcement, help, registration, payment pages and the
// like) under fixed keys, for the scripts to look up.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "engine/base/object.h"

class CThreadRequest;

class CQVPlatformServerInfo : public eng::Object {
public:
    // Game URLs kept per reply; later "GameUrl" elements are dropped.
    static constexpr int MAX_GAME_URLS = 18;
    // The key of the N-th "GameUrl" element of a reply.
    static const char* const kGameUrlKeys[MAX_GAME_URLS];

    static CQVPlatformServerInfo* sharedInfo();
    static void purgeInfo();

    // Forgets the URLs, queues the request and tells the scripts to wait.
    void RequestPlatformServerInfo();
    // The URL under `key`, or the empty text; valid until the next request.
    const std::string& GetGameUrlByKey(const char* key) const;

    // Applies a reply body (the request's finish does this). False when the
    // body is not well-formed XML; the URLs read before the fault are kept.
    // `textChunk` (0: as the parser gives it) bounds the text pieces.
    bool ApplyReply(const char* data, std::size_t size, std::size_t textChunk = 0);

    int GetGameUrlCount() const { return m_gameUrlCount; }
    int GetServerEntryCount() const { return m_serverCount; }

    // The request's callbacks (the pool calls plain functions).
    static void OnFinish(CThreadRequest* job);
    static void OnFailed(CThreadRequest* job);

private:
    enum class Element { NONE, GAME_URL, SERVER_INFO, SERVER_FIELD, IGNORED };
    CQVPlatformServerInfo() = default;
    void clear();

    std::map<std::string, std::string> m_gameUrls;
    int m_gameUrlCount = 0;
    int m_serverCount = 0;
    Element m_current = Element::NONE;
    std::string m_text;
};
