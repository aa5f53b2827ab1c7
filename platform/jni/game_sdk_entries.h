// The native side of the calls the game's Java classes make: the platform
// handler (paths, ids, keys) and the account SDK's callbacks. The exported
// Java entries (platform/jni/exports) are thin adapters over these; the
// desktop host calls them directly. The game's services define them.
#pragma once

#include <string>

namespace plat::sdk {

void SetExResourcePath(const std::string& path);
void SetExStorageDirectoryPath(const std::string& path);
std::string GameId();
std::string ChannelId();
std::string AnalyticsGameKey();
std::string AnalyticsAdKey();
std::string AttributionKey();

void InitCallback(int code, const std::string& text);
void LoginCallback(int code, const std::string& text, const std::string& accountId, const std::string& session);
void PayCallback(int code, const std::string& text);
void SwitchAccountCallback(int code, const std::string& a, const std::string& b, const std::string& c);

}  // namespace plat::sdk
