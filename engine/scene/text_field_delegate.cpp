/*
 * Counts characters and display columns in UTF-8 text for a text field's length limit, and passes
 * keyboard, text-input and script requests on to the installed scene context. The counting
 * functions hold no state and treat a null text as empty. The stage functions look the context up
 * again at every call.
 */
#include "engine/scene/text_field_delegate.h"

#include "engine/input/input_entry.h"
#include "engine/scene/scene_context.h"

namespace eng::textfield {

namespace {
bool isContinuation(char b) { return (static_cast<unsigned char>(b) & 0xC0) == 0x80; }

InputEntry* entry() { return SceneContext::installed() ? SceneContext::current().input() : nullptr; }
}  // namespace

int utf8Chars(const char* text, int length) {
    int n = 0;
    for (int i = 0; text && i < length; ++i)
        if (!isContinuation(text[i])) ++n;
    return n;
}

// Groups a lead byte with the continuation bytes after it: an "a" followed by a two-byte character
// gives 1 + 2 = 3 columns.
int wideCount(const char* text, int length) {
    int n = 0;
    for (int i = 0; text && i < length;) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int bytes = 1;
        while (i + bytes < length && isContinuation(text[i + bytes])) ++bytes;
        n += (lead < 0x80 && bytes == 1) ? 1 : 2;
        i += bytes;
    }
    return n;
}

int lastCharStart(const char* text, int length) {
    if (!text || length <= 0) return 0;
    int i = length - 1;
    while (i > 0 && isContinuation(text[i])) --i;
    if (isContinuation(text[i])) return length - 1;
    return i;
}

// With a limit of 4, "abc" plus one two-byte character is refused as columns (3 + 2 = 5) but fits
// as characters (3 + 1 = 4).
bool withinInputLimit(const std::string& content, const char* text, int length, int limit, bool characters) {
    if (limit <= 0) return true;
    const int n = static_cast<int>(content.size());
    const int have = characters ? utf8Chars(content.data(), n) : wideCount(content.data(), n);
    const int more = characters ? utf8Chars(text, length) : wideCount(text, length);
    return have + more <= limit;
}

void openKeyboard(int kind) {
    if (InputEntry* e = entry()) e->openKeyboard(kind == 1 ? 1 : 0);
}

void closeKeyboard() {
    if (InputEntry* e = entry()) e->closeKeyboard();
}

bool registerWithStage(TextInputClient& client) {
    if (client.router()) return true;
    InputEntry* e = entry();
    return e && client.registerWith(e->text());
}

void runScript(const char* source) {
    if (source && *source && SceneContext::installed()) SceneContext::current().runScript(source);
}

}  // namespace eng::textfield
