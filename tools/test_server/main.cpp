// game_test_server SCENARIO [PORT] [--quiet]
// Serves the scenario on 127.0.0.1 until its limits end, SIGINT or SIGTERM;
// prints the port, then each request, reply and problem as it happens and a
// summary at the end (--quiet: the requests and problems at the end only).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/cli/program_options.h"
#include "tools/test_server/test_server.h"

namespace {

// A signal handler may do very little, so it just stores the signal's number in a type that can be
// written there; main's loop polls it. Zero means that no signal has come.
volatile std::sig_atomic_t g_signal = 0;
void onSignal(int sig) { g_signal = sig; }

}  // namespace

int main(int argc, char** argv) {
    cli::Program program("game_test_server",
                         "Serves a scenario (.scn: the replies to each request, pushes, faults and limits) on "
                         "127.0.0.1 to one client at a time, for the game's scripts and the end-to-end tests. "
                         "Prints \"listening on 127.0.0.1:PORT\", then each REQ (a request and its decoded "
                         "fields, session keys hidden), REPLY (the message and its size) and PROBLEM (a frame "
                         "that does not decode, a request out of the expected order) line as it happens, and a "
                         "summary when a limit, SIGINT or SIGTERM ends it. Exit codes: 0 no problem, 1 problems "
                         "or the port could not be bound, 2 a usage or scenario error.",
                         "usage: game_test_server SCENARIO [PORT] [--quiet]");
    std::string scenarioFile;
    // Minus one marks a port not given on the command line. Zero cannot serve for that, as it is a
    // valid choice that asks the system for a free port.
    int port = -1;
    bool quiet = false;
    program.app()
        .add_option("SCENARIO", scenarioFile, "the scenario file (tools/test_server/scenarios/*.scn)")
        ->required();
    program.app()
        .add_option("PORT", port, "the port to listen on (default: the scenario's, else any free port)")
        ->check(cli::wholeNumber(0, 65535, "a port, 0 to 65535"));
    program.app().add_flag("--quiet", quiet, "print nothing as it happens: the requests and problems at the end");
    if (const int exit = program.parse(argc, argv); exit >= 0) return exit;

    std::ifstream file(scenarioFile);
    if (!file) return program.inputError("cannot read scenario '" + scenarioFile + "'");
    std::stringstream text;
    text << file.rdbuf();
    testserver::Scenario scenario;
    std::string error;
    if (!testserver::parseScenario(text.str(), scenario, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // The command line wins over the scenario's port line, also when it gives 0.
    if (port >= 0) scenario.port = port;
    // Each line reaches a reader (a pipe, a test) as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testserver::TestGameServer server(scenario);
    // The listener is called on the server's own thread, so it must be in place before start()
    // launches that thread.
    if (!quiet) server.setLineListener([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    // Failing to bind is exit code 1, while a bad scenario above is 2, so that a script can tell a
    // busy port from a wrong file.
    if (!server.start(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // This is the port really bound, which differs from the one asked for when that was 0.
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!server.finished() && !g_signal) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // stop() joins the server thread, so the copies taken below are final and no more lines are
    // printed by the listener during the summary.
    server.stop();
    const auto requests = server.requests();
    const auto problems = server.problems();
    if (quiet) {
        for (const auto& r : requests) std::printf("%s\n", testserver::requestLine(r).c_str());
        for (const auto& p : problems) std::printf("PROBLEM %s\n", p.c_str());
    } else {
        // g_signal is still 0 when the loop ended because the server finished by itself, which
        // leaves the limits as the cause.
        std::printf("summary: %zu requests, %zu problems, %d connections, stopped by %s\n", requests.size(),
                    problems.size(), server.connections(),
                    g_signal == SIGTERM  ? "SIGTERM"
                    : g_signal == SIGINT ? "SIGINT"
                                         : "the scenario's limits");
    }
    return problems.empty() ? 0 : 1;
}
