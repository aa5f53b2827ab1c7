// The command line of every program, over one parser: "--help" prints what
// the program does, its synopsis and each option with its values and exits
// 0; a wrong option or value prints one line and the synopsis to stderr and
// exits 2. Each program declares its options on `app()`; numbers are checked
// for their type's range (a value past it is a usage error, never wrapped).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace cli {

enum ExitCode : int { EXIT_OK = 0, EXIT_USAGE = 2 };

// Value checks with plain messages; each parses the text itself, so a number
// past the range of a long (which the parser would clamp) is refused too.
CLI::Validator wholeNumber(long min, long max, const std::string& what);
CLI::Validator decimal(double min, bool minIncluded, double max, const std::string& what);

// A list of frame numbers from 1, "F,F,..." (the option may repeat).
CLI::Option* addFrameList(CLI::App& app, const std::string& name, std::vector<long>& out, const std::string& help);

class Program {
public:
    // `name` opens every error line; `what` is the help's first paragraph;
    // `synopsis` the usage lines ("usage: name ..."), printed after an error.
    Program(std::string name, std::string what, std::string synopsis);

    CLI::App& app() { return m_app; }
    const std::string& name() const { return m_name; }
    const std::string& synopsis() const { return m_synopsis; }

    // Parses the command line. Returns -1 when the program goes on, else the
    // exit code after printing the help (0) or a usage error (2).
    int parse(int argc, const char* const* argv);

    // The same, printing nothing: `message` is the help (or the option
    // list) on HELP, the one-line error on USAGE.
    enum class Outcome { GO, HELP, USAGE };
    Outcome check(int argc, const char* const* argv, std::string& message);

    // Prints "name: line" and the synopsis to stderr; returns EXIT_USAGE.
    int usageError(const std::string& line) const;
    // Prints "name: line" alone (a well-formed command whose input is wrong).
    int inputError(const std::string& line) const;

    // The long names of the options, "--help" included, as the help names them.
    std::vector<std::string> optionNames() const;

private:
    std::string m_name;
    std::string m_synopsis;
    CLI::App m_app;
};

}  // namespace cli
