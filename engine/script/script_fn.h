// Script functions as data: one descriptor per function and one shared entry
// that checks the arguments, converts them, runs the function and reports.
//
// A descriptor names the class table or usertype the function is entered in,
// its script name, the binding class and method its error texts name, an
// argument signature and the implementation. Every function registered from
// descriptors goes through scriptEntry, which
//   1. tests the arguments in position order against the signature and, at
//      the first failure, raises "ToLua Error '<class>::<method>' Param <n>
//      is not <type>." before anything else happens;
//   2. calls the implementation with a ScriptCall, which reads the checked
//      arguments and pushes the results (reserving Lua stack for each);
//   3. raises the error the implementation recorded, if any, only after it
//      has returned, so no destructor of the implementation is skipped.
// Lua errors are long jumps through C; the entry itself holds nothing that
// needs destroying.
//
// Signature: the first letter is argument 1, then one letter per parameter.
//   T  argument 1 is the class table registered under the descriptor's owner
//      (the colon call; the dot form fails here)
//   U  argument 1 is an object of the owner usertype (or derived); nil passes
//   X  no checks at all (functions that take no argument into account)
//   n  a number, or a text the interpreter reads as one
//   s  a text or a number; nil passes (read as no text)
//   b  a boolean; nil passes (as false)
//   u(Type)  an object of Type or derived; nil passes
//   ~  read without any check
//   ?  prefix: optional; a failed test raises nothing and given() says false
// Arguments after the signature are not checked (extra ones are ignored).
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/script/lua_api.h"

namespace eng {

class Object;
class ScriptCall;

using ScriptImpl = int (*)(ScriptCall& call);

struct ScriptFn {
    const char* owner;   // class table or usertype the function is entered in
    const char* name;    // name the scripts call
    const char* cls;     // binding class, for error texts
    const char* method;  // binding method, for error texts
    const char* sig;     // argument signature (see above)
    ScriptImpl impl;     // reads, works, pushes; returns the number of results
};

// The shared entry (a Lua C function whose upvalue 1 is the descriptor).
int scriptEntry(lua_State* L);

// Sets the functions as fields of the table on top of the stack. The
// descriptors must live as long as the interpreter. Each descriptor keeps one
// closure per interpreter, so registering again sets the same values: a
// repeated registration changes nothing, and a name given twice is one entry.
void addScriptFns(lua_State* L, const ScriptFn* fns, std::size_t count);

template <std::size_t N>
void addScriptFns(lua_State* L, const ScriptFn (&fns)[N]) {
    addScriptFns(L, fns, N);
}

// The one read and push layer of the script functions.
class ScriptCall {
public:
    // `room`: stack slots known free above the top (a C function is given
    // LUA_MINSTACK of them when called).
    ScriptCall(lua_State* L, const ScriptFn* fn, int room = 0) : m_L(L), m_fn(fn), m_room(room) { m_message[0] = '\0'; }

    lua_State* state() const { return m_L; }
    const ScriptFn& fn() const { return *m_fn; }

    // Runs the signature's tests; false (with the message set) at the first
    // failing one.
    bool checkArguments();

    // Whether an optional argument passed its test.
    bool given(int pos) const { return pos >= 0 && pos < 32 && (m_given & (1u << pos)) != 0; }

    // Readers. Numbers become integers by truncation toward zero, saturated
    // to the signed 32-bit range, NaN giving 0; unsigned readers reinterpret
    // that value, so -1 reads as 4294967295.
    double number(int pos) const;
    int i32(int pos) const;
    unsigned u32(int pos) const { return static_cast<unsigned>(i32(pos)); }
    // The low 8 bits of that value, signed and unsigned.
    int i8(int pos) const { return static_cast<std::int8_t>(i32(pos)); }
    unsigned u8(int pos) const { return static_cast<std::uint8_t>(i32(pos)); }
    float f32(int pos) const { return static_cast<float>(number(pos)); }
    bool boolean(int pos) const;
    // The text (a number as its text form); null for nil, absent or other.
    const char* text(int pos) const;
    // A 64-bit id written as an unsigned decimal text; 0 when it holds none.
    std::uint64_t id64(int pos) const;
    // The object of an object argument; null for nil or a freed object.
    void* object(int pos) const;
    template <class T>
    T* object(int pos) const {
        return static_cast<T*>(object(pos));
    }
    // Texts from `first` on, at most `max`, ending at the first position that
    // is absent, nil, or neither text nor number.
    std::vector<std::string> texts(int first, int max) const;

    // Pushers; each reserves stack space first, so an implementation pushes
    // its results only through these. Counts are unsigned numbers; a null
    // text or object pushes nil.
    void pushNumber(double v) {
        if (m_room > 0) {
            --m_room;
            lua_pushnumber(m_L, v);
        } else if (reserve(1)) {
            lua_pushnumber(m_L, v);
        }
    }
    void pushInt(int v) { pushNumber(v); }
    void pushUnsigned(unsigned v) { pushNumber(v); }
    void pushBool(bool v);
    void pushText(const char* s);
    void pushText(const std::string& s);
    void pushId64(std::uint64_t id);
    void pushNil();
    // Pushes the object as `type` and files it in the interpreter's object
    // table, so its userdata is emptied when the object dies.
    void pushObject(void* p, const char* type);
    void pushObject(Object* p, const char* type);

    // Late errors, raised by the entry after the implementation returns.
    // The standard argument error for a conditionally required argument:
    // returns false (and records it) when the argument fails the test of
    // kind 'n', 's' or 'b'.
    bool require(int pos, char kind);
    // A message formatted from our own `format` with one text argument, cut to
    // 127 characters; the text's characters are never read as directives.
    void fail(const char* format, const char* text);

    bool failed() const { return m_failed; }
    const char* message() const { return m_message; }

private:
    void argumentError(int pos, const char* type);
    bool reserve(int n);

    lua_State* m_L;
    const ScriptFn* m_fn;
    int m_room;  // slots known free above the top
    unsigned m_given = 0;
    bool m_failed = false;
    char m_message[128];
};

// 64-bit ids as unsigned decimal texts, both ways.
std::string id64ToText(std::uint64_t id);
std::uint64_t textToId64(const char* text);

}  // namespace eng
