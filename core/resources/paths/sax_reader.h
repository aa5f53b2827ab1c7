// A small SAX reader over libxml2: start and end of elements with their
// attributes by name (missing ones read as empty text), from a buffer.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace resxml {

using Attributes = std::map<std::string, std::string>;
// The attributes of an element in document order.
using OrderedAttributes = std::vector<std::pair<std::string, std::string>>;

struct SaxHandlers {
    std::function<void(const std::string& name, const Attributes& attributes)> start;
    // Called instead of `start` when set.
    std::function<void(const std::string& name, const OrderedAttributes& attributes)> startOrdered;
    std::function<void(const std::string& name)> end;
    // Character data, in chunks: a text may arrive in several calls.
    std::function<void(const char* text, std::size_t length)> text;
    // Longest chunk handed to `text`; 0 hands on what the parser delivers.
    std::size_t textChunk = 0;
};

// Parses `size` bytes of UTF-8 XML; false when the text is not well formed
// (callbacks made before the error stand).
bool parse(const unsigned char* data, std::size_t size, const SaxHandlers& handlers);
// Reads the file through the engine's file access (packages first) and
// parses it; false when it cannot be read or is not well formed.
bool parseFile(const std::string& name, const SaxHandlers& handlers);

// The keys of a property list's "frames" dictionary and its metadata
// "textureFileName" and "format" (0 when absent). False when the text is not
// a property list.
struct SheetInfo {
    std::vector<std::string> frames;
    // Per frame, its properties as text ("true"/"false" for booleans).
    std::vector<std::map<std::string, std::string>> properties;
    std::string textureFileName;
    int format = 0;
};
bool readSheet(const unsigned char* data, std::size_t size, SheetInfo& out);

}  // namespace resxml
