/*
 * Turns each analytics call into one line of text, stores it and passes it to the observer if one
 * is set. The reporting methods only format their arguments, through quoted for texts and number
 * for amounts, and all of them end in record. Analytics::shared and analyticsRecorder return the
 * same object, so reports made through the interface can be read back from the recorder.
 */
#include "platform/device/analytics.h"

#include <cstdio>

namespace plat {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string number(double v) {
    char buf[32];
    // The range test comes first because casting a double that long long cannot hold is undefined;
    // NaN fails it too. Whole values print without a fraction or exponent, so 500.0 becomes 500.
    if (v > -1e15 && v < 1e15 && v == static_cast<double>(static_cast<long long>(v))) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // The shortest form that reads back the same value.
    for (int digits = 1; digits <= 17; ++digits) {
        // For 2.5, one digit gives 2, which reads back differently, so the second pass returns
        // 2.5. NaN never equals itself and falls through to buf.
        char shorter[32];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, v);
        double back = 0;
        if (std::sscanf(shorter, "%lf", &back) == 1 && back == v) return shorter;
    }
    return buf;
}

}  // namespace

RecordingAnalytics& analyticsRecorder() {
    static RecordingAnalytics recorder;
    return recorder;
}

Analytics& Analytics::shared() { return analyticsRecorder(); }

void RecordingAnalytics::record(const std::string& line) {
    // The line is stored before the observer runs, so an observer that looks at reports() already
    // finds it there.
    m_reports.push_back(line);
    if (m_observer) m_observer(line);
}

bool RecordingAnalytics::setAccount(const std::string& id) {
    record("setAccount(" + quoted(id) + ")");
    return true;
}

void RecordingAnalytics::setAccountType(int type) { record("setAccountType(" + std::to_string(type) + ")"); }

void RecordingAnalytics::setAccountName(const std::string& name) { record("setAccountName(" + quoted(name) + ")"); }

void RecordingAnalytics::setLevel(int level) { record("setLevel(" + std::to_string(level) + ")"); }

void RecordingAnalytics::onChargeRequest(const std::string& orderId, const std::string& item, double amount,
                                         const std::string& currency, double virtualAmount,
                                         const std::string& payType) {
    record("onChargeRequest(" + quoted(orderId) + ", " + quoted(item) + ", " + number(amount) + ", " +
           quoted(currency) + ", " + number(virtualAmount) + ", " + quoted(payType) + ")");
}

void RecordingAnalytics::onChargeSuccess(const std::string& orderId) {
    record("onChargeSuccess(" + quoted(orderId) + ")");
}

void RecordingAnalytics::onPurchase(const std::string& item, int count, double price) {
    record("onPurchase(" + quoted(item) + ", " + std::to_string(count) + ", " + number(price) + ")");
}

void RecordingAnalytics::onUse(const std::string& item, int count) {
    record("onUse(" + quoted(item) + ", " + std::to_string(count) + ")");
}

// The mission lines start with onBegin, onCompleted and onFailed, not with the method names.
void RecordingAnalytics::onMissionBegin(const std::string& mission) { record("onBegin(" + quoted(mission) + ")"); }

void RecordingAnalytics::onMissionCompleted(const std::string& mission) {
    record("onCompleted(" + quoted(mission) + ")");
}

void RecordingAnalytics::onMissionFailed(const std::string& mission, const std::string& cause) {
    record("onFailed(" + quoted(mission) + ", " + quoted(cause) + ")");
}

void RecordingAnalytics::onEvent(const std::string& id, const std::map<std::string, std::string>& values) {
    std::string line = "onEvent(" + quoted(id) + ", {";
    bool first = true;
    // The map iterates in key order, so equal values give the same line: a=1 and b=2 end in {"a":
    // "1", "b": "2"}, and an empty map in {}.
    for (const auto& kv : values) {
        line += (first ? "" : ", ") + quoted(kv.first) + ": " + quoted(kv.second);
        first = false;
    }
    record(line + "})");
}

}  // namespace plat
