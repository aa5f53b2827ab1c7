// The desktop stand-in for the Java side: one table of handlers keyed by
// (class, method, signature). A method without a row is missing: it is not
// called and the call returns 0 or "". Rows are added by the parts of the
// game's desktop host that stand in for Java classes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "platform/jni/java_bridge.h"

namespace plat {

class DesktopJava : public JavaBridge {
public:
    using Handler = std::function<JavaAnswer(const JavaArgs& args)>;

    // Adds or replaces the handler of one method.
    void define(const std::string& cls, const std::string& method, const std::string& sig, Handler handler);
    void undefine(const std::string& cls, const std::string& method, const std::string& sig);
    // Sees every call, answered or not (the desktop host's capture).
    using CallObserver = std::function<void(const std::string& cls, const std::string& method, const JavaArgs& args)>;
    void setCallObserver(CallObserver observer) { m_observer = std::move(observer); }

    bool hasStatic(const std::string& cls, const std::string& method, const std::string& sig) override;
    void callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                        const JavaArgs& args) override;
    int callStaticInt(const std::string& cls, const std::string& method, const std::string& sig,
                      const JavaArgs& args) override;
    std::string callStaticString(const std::string& cls, const std::string& method, const std::string& sig,
                                 const JavaArgs& args) override;
    std::vector<std::string> callStaticStringArray(const std::string& cls, const std::string& method,
                                                   const std::string& sig, const JavaArgs& args) override;

protected:
    using Key = std::tuple<std::string, std::string, std::string>;
    // Runs the handler; false when the method is missing.
    bool answer(const std::string& cls, const std::string& method, const std::string& sig, const JavaArgs& args,
                JavaAnswer& out);

    std::map<Key, Handler> m_handlers;
    CallObserver m_observer;
};

// Records every call and answers from canned values. A method is present
// unless made missing; its answer is the canned one, or an empty answer.
class RecordingJava : public JavaBridge {
public:
    struct Call {
        std::string cls, method, sig;
        JavaArgs args;
    };

    void setAnswer(const std::string& cls, const std::string& method, const std::string& sig, JavaAnswer answer);
    void setMissing(const std::string& cls, const std::string& method, const std::string& sig, bool missing = true);
    const std::vector<Call>& calls() const { return m_calls; }
    // Calls of one method, in order.
    std::vector<Call> callsTo(const std::string& method) const;
    void clear() { m_calls.clear(); }

    bool hasStatic(const std::string& cls, const std::string& method, const std::string& sig) override;
    void callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                        const JavaArgs& args) override;
    int callStaticInt(const std::string& cls, const std::string& method, const std::string& sig,
                      const JavaArgs& args) override;
    std::string callStaticString(const std::string& cls, const std::string& method, const std::string& sig,
                                 const JavaArgs& args) override;
    std::vector<std::string> callStaticStringArray(const std::string& cls, const std::string& method,
                                                   const std::string& sig, const JavaArgs& args) override;

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    bool record(const std::string& cls, const std::string& method, const std::string& sig, const JavaArgs& args,
                JavaAnswer& out);

    std::vector<Call> m_calls;
    std::map<Key, JavaAnswer> m_answers;
    std::map<Key, bool> m_missing;
};

}  // namespace plat
