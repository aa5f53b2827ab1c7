/*
 * Answers static Java calls from in-memory tables, so users of the bridge can run without a Java
 * virtual machine. Tables are keyed on the exact class, method and signature, so an overload with
 * another signature is a separate row. In each class the typed calls funnel through one lookup
 * that fills a JavaAnswer, then take from it the field that matches their return type. DesktopJava
 * gets that answer by running a handler; RecordingJava logs the call and copies a canned value.
 * The tables have no lock, so calls and table changes must not overlap across threads.
 */
#include "platform/jni/desktop/desktop_java.h"

namespace plat {

void DesktopJava::define(const std::string& cls, const std::string& method, const std::string& sig, Handler handler) {
    // An empty handler is ignored and leaves an existing row in place; removal goes through
    // undefine. This keeps empty functions out of the table, which would throw when answer() calls
    // them.
    if (handler) m_handlers[Key(cls, method, sig)] = std::move(handler);
}

void DesktopJava::undefine(const std::string& cls, const std::string& method, const std::string& sig) {
    m_handlers.erase(Key(cls, method, sig));
}

bool DesktopJava::answer(const std::string& cls, const std::string& method, const std::string& sig,
                         const JavaArgs& args, JavaAnswer& out) {
    // Runs before the lookup, so the observer also sees calls that have no row, and a row it
    // defines here already serves this call.
    if (m_observer) m_observer(cls, method, args);
    auto it = m_handlers.find(Key(cls, method, sig));
    if (it == m_handlers.end()) return false;
    // Without the copy, a handler that undefines or replaces its row would destroy the function
    // object that is still running.
    Handler h = it->second;  // a handler may redefine its own row
    out = h(args);
    return true;
}

bool DesktopJava::hasStatic(const std::string& cls, const std::string& method, const std::string& sig) {
    return m_handlers.count(Key(cls, method, sig)) != 0;
}

void DesktopJava::callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                                 const JavaArgs& args) {
    JavaAnswer a;
    answer(cls, method, sig, args, a);
}

int DesktopJava::callStaticInt(const std::string& cls, const std::string& method, const std::string& sig,
                               const JavaArgs& args) {
    JavaAnswer a;
    // A 0 can mean a missing method, a handler that returned 0, or one that filled only another
    // field; hasStatic tells the first case apart.
    return answer(cls, method, sig, args, a) ? a.intValue : 0;
}

std::string DesktopJava::callStaticString(const std::string& cls, const std::string& method, const std::string& sig,
                                          const JavaArgs& args) {
    JavaAnswer a;
    return answer(cls, method, sig, args, a) ? a.text : std::string();
}

std::vector<std::string> DesktopJava::callStaticStringArray(const std::string& cls, const std::string& method,
                                                            const std::string& sig, const JavaArgs& args) {
    JavaAnswer a;
    return answer(cls, method, sig, args, a) ? a.texts : std::vector<std::string>();
}

// ---------------------------------------------------------------- recording

void RecordingJava::setAnswer(const std::string& cls, const std::string& method, const std::string& sig,
                              JavaAnswer answer) {
    m_answers[Key(cls, method, sig)] = std::move(answer);
}

void RecordingJava::setMissing(const std::string& cls, const std::string& method, const std::string& sig,
                               bool missing) {
    // Passing false keeps the row with a false flag, which hasStatic reads as present, just like
    // no row at all.
    m_missing[Key(cls, method, sig)] = missing;
}

// Matches on the method name alone, across classes and signatures. The result holds copies, so it
// stays usable after clear().
std::vector<RecordingJava::Call> RecordingJava::callsTo(const std::string& method) const {
    std::vector<Call> out;
    for (const Call& c : m_calls)
        if (c.method == method) out.push_back(c);
    return out;
}

bool RecordingJava::hasStatic(const std::string& cls, const std::string& method, const std::string& sig) {
    auto it = m_missing.find(Key(cls, method, sig));
    return it == m_missing.end() || !it->second;
}

bool RecordingJava::record(const std::string& cls, const std::string& method, const std::string& sig,
                           const JavaArgs& args, JavaAnswer& out) {
    // Checked before the log is written, so a call to a missing method leaves no entry in calls(),
    // even if it has a canned answer.
    if (!hasStatic(cls, method, sig)) return false;
    m_calls.push_back(Call{cls, method, sig, args});
    auto it = m_answers.find(Key(cls, method, sig));
    // With no canned row, `out` keeps the caller's defaults and the call still counts as answered.
    if (it != m_answers.end()) out = it->second;
    return true;
}

void RecordingJava::callStaticVoid(const std::string& cls, const std::string& method, const std::string& sig,
                                   const JavaArgs& args) {
    JavaAnswer a;
    record(cls, method, sig, args, a);
}

int RecordingJava::callStaticInt(const std::string& cls, const std::string& method, const std::string& sig,
                                 const JavaArgs& args) {
    JavaAnswer a;
    return record(cls, method, sig, args, a) ? a.intValue : 0;
}

std::string RecordingJava::callStaticString(const std::string& cls, const std::string& method, const std::string& sig,
                                            const JavaArgs& args) {
    JavaAnswer a;
    return record(cls, method, sig, args, a) ? a.text : std::string();
}

std::vector<std::string> RecordingJava::callStaticStringArray(const std::string& cls, const std::string& method,
                                                              const std::string& sig, const JavaArgs& args) {
    JavaAnswer a;
    return record(cls, method, sig, args, a) ? a.texts : std::vector<std::string>();
}

}  // namespace plat
