// The game-analytics reports: accounts, payments, item use, missions and
// custom events. On a device the analytics SDK takes them; on the desktop
// the recording backend keeps each report as one line and hands it to the
// observer (the host's capture).
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace plat {

class Analytics {
public:
    virtual ~Analytics() = default;

    // The process's backend (the recorder until another is installed).
    static Analytics& shared();

    // Selects the account the following account reports are about; false
    // when no account is had for the id (nothing then follows).
    virtual bool setAccount(const std::string& id) = 0;
    virtual void setAccountType(int type) = 0;
    virtual void setAccountName(const std::string& name) = 0;
    virtual void setLevel(int level) = 0;
    virtual void onChargeRequest(const std::string& orderId, const std::string& item, double amount,
                                 const std::string& currency, double virtualAmount, const std::string& payType) = 0;
    virtual void onChargeSuccess(const std::string& orderId) = 0;
    virtual void onPurchase(const std::string& item, int count, double price) = 0;
    virtual void onUse(const std::string& item, int count) = 0;
    virtual void onMissionBegin(const std::string& mission) = 0;
    virtual void onMissionCompleted(const std::string& mission) = 0;
    virtual void onMissionFailed(const std::string& mission, const std::string& cause) = 0;
    virtual void onEvent(const std::string& id, const std::map<std::string, std::string>& values) = 0;
};

// Keeps every report as "<call>(<arguments>)", texts quoted, numbers as
// the shortest text that reads back the same.
class RecordingAnalytics : public Analytics {
public:
    bool setAccount(const std::string& id) override;
    void setAccountType(int type) override;
    void setAccountName(const std::string& name) override;
    void setLevel(int level) override;
    void onChargeRequest(const std::string& orderId, const std::string& item, double amount,
                         const std::string& currency, double virtualAmount, const std::string& payType) override;
    void onChargeSuccess(const std::string& orderId) override;
    void onPurchase(const std::string& item, int count, double price) override;
    void onUse(const std::string& item, int count) override;
    void onMissionBegin(const std::string& mission) override;
    void onMissionCompleted(const std::string& mission) override;
    void onMissionFailed(const std::string& mission, const std::string& cause) override;
    void onEvent(const std::string& id, const std::map<std::string, std::string>& values) override;

    const std::vector<std::string>& reports() const { return m_reports; }
    void clear() { m_reports.clear(); }
    void setObserver(std::function<void(const std::string& line)> observer) { m_observer = std::move(observer); }

private:
    void record(const std::string& line);

    std::vector<std::string> m_reports;
    std::function<void(const std::string&)> m_observer;
};

// The recorder behind `Analytics::shared`, for the desktop host and tests.
RecordingAnalytics& analyticsRecorder();

}  // namespace plat
