// What the game asks about the device it runs on. On the device the Java side
// answers; on the desktop the host sets the values from its options.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

class Device {
public:
    static Device& shared();

    const std::string& languageCode() const { return m_language; }
    void setLanguageCode(const std::string& code) { m_language = code; }
    const std::string& deviceId() const { return m_deviceId; }
    void setDeviceId(const std::string& id) { m_deviceId = id; }
    const std::string& ipAddress() const { return m_ip; }
    void setIpAddress(const std::string& ip) { m_ip = ip; }
    const std::string& externalStorage() const { return m_storage; }
    void setExternalStorage(const std::string& dir) { m_storage = dir; }
    const std::string& versionName() const { return m_version; }
    void setVersionName(const std::string& v) { m_version = v; }
    // Phones and tablets get the same layouts; a tablet at content scale 2
    // drags by the finger's travel in points.
    bool isTablet() const { return m_tablet; }
    void setTablet(bool on) { m_tablet = on; }

    // Opening a web page is the platform's job; the desktop records it and
    // tells the observer (the host's capture), when one is set.
    void openUrl(const std::string& url) {
        m_openedUrls.push_back(url);
        if (m_openObserver) m_openObserver(url);
    }
    const std::vector<std::string>& openedUrls() const { return m_openedUrls; }
    void setOpenObserver(std::function<void(const std::string& url)> observer) { m_openObserver = std::move(observer); }

    // Back to the desktop defaults (the observer stays).
    void reset() {
        auto observer = std::move(m_openObserver);
        *this = Device();
        m_openObserver = std::move(observer);
    }

private:
    std::string m_language = "en";
    std::string m_deviceId = "desktop";
    std::string m_ip = "127.0.0.1";
    std::string m_storage;
    std::string m_version = "1.0";
    std::vector<std::string> m_openedUrls;
    std::function<void(const std::string&)> m_openObserver;
    bool m_tablet = false;
};

}  // namespace plat
