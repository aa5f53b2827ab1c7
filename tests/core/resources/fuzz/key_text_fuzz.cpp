// Key-file text: any bytes are read line by line; the reader refuses what is
// not a complete set of entries and never crashes.
#include <cstdint>
#include <memory>
#include <string>

#include "core/resources/codec/key_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto tables = std::make_unique<keys::KeyTables>();
    std::string error;
    keys::parseKeyText(std::string(reinterpret_cast<const char*>(data), size), *tables, &error);
    return 0;
}
