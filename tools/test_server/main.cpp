// game_test_server <scenario file> [port]
// Serves the scenario on 127.0.0.1 until its limits end; prints the port.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/test_server/test_server.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <scenario file> [port]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1]);
    if (!file) {
        std::fprintf(stderr, "cannot read scenario '%s'\n", argv[1]);
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    testserver::Scenario scenario;
    std::string error;
    if (!testserver::parseScenario(text.str(), scenario, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (argc > 2) scenario.port = std::atoi(argv[2]);
    testserver::TestGameServer server(scenario);
    if (!server.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    server.wait();  // returns when the scenario's limits end
    for (const auto& r : server.requests()) std::printf("REQ %d %s {%s}\n", r.id, r.name.c_str(), r.fields.c_str());
    for (const auto& p : server.problems()) std::printf("PROBLEM %s\n", p.c_str());
    return server.problems().empty() ? 0 : 1;
}
