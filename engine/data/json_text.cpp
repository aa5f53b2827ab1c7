/*
 * Screens JSON text before JsonCpp parses it, so a refusal costs one linear scan at most and no
 * recursion. parseJson checks the pointer and size, runs jsonNestingDepth over the bytes, and then
 * hands them to a CharReader built for that call. Every failure leaves through one lambda that
 * resets the output and sets the reason.
 */
#include "engine/data/json_text.h"

#include <json/reader.h>

#include <exception>
#include <memory>

namespace eng {

int jsonNestingDepth(const char* text, std::size_t size, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the escaped character keeps the quote in "a\"[" from ending the string,
            // which would make the bracket count.
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Siblings reuse a level: "[[],[]]" goes 1, 2, 1, 2, 1, 0 and gives 2.
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit) return deepest;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

Result parseJson(const char* text, std::size_t size, Json::Value& out, std::string* reason,
                 const JsonBounds& bounds) {
    out = Json::Value();
    auto refuse = [&](const std::string& why) {
        if (reason) *reason = why;
        out = Json::Value();
        return Result::BAD_INPUT;
    };
    if (!text && size) return refuse("no text");
    if (size > bounds.maxBytes)
        return refuse("text of " + std::to_string(size) + " bytes is larger than " +
                      std::to_string(bounds.maxBytes));
    if (jsonNestingDepth(text, size, bounds.maxDepth) > bounds.maxDepth)
        return refuse("nested deeper than " + std::to_string(bounds.maxDepth));
    Json::CharReaderBuilder builder;
    // One above our own bound, so the library's limit never decides.
    builder["stackLimit"] = bounds.maxDepth + 1;
    std::string errors;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text, text + size, &out, &errors)) {
            // With no newline, find gives npos and substr keeps the whole text.
            const std::size_t eol = errors.find('\n');
            return refuse(errors.empty() ? "not JSON" : errors.substr(0, eol));
        }
    } catch (const std::exception& e) {
        return refuse(e.what());
    } catch (...) {
        return refuse("not JSON");
    }
    if (reason) reason->clear();
    return Result::OK;
}

}  // namespace eng
