// Test-server scenario text: every line is checked and a bad one refused
// with its line number; nothing crashes.
#include <cstdint>
#include <string>

#include "tools/test_server/test_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testserver::Scenario s;
    std::string error;
    testserver::parseScenario(std::string(reinterpret_cast<const char*>(data), size), s, error);
    return 0;
}
