/*
 * Puts a CLI11 parser behind a small interface in which parser exceptions become an outcome and a
 * message. The constructor sets up help and defaults, the program then adds its options, and only
 * after that may it parse. `check` does the parsing without printing; `parse` calls it, prints the
 * result and picks the exit code. The validators reject bad numbers from the text itself, before
 * the parser converts it.
 */
#include "tools/cli/program_options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace cli {

namespace {

// The help opens with the program's own synopsis rather than the parser's
// generic one, and shows each option's values in its description.
class Formatter : public CLI::Formatter {
public:
    explicit Formatter(std::string synopsis) : m_synopsis(std::move(synopsis)) { column_width(34); }
    // The newline is added here because the constructor strips those at the end of the synopsis.
    std::string make_usage(const CLI::App*, std::string) const override { return m_synopsis + "\n"; }

private:
    std::string m_synopsis;
};

// Thrown by the hidden flag's callback to leave parsing at once; `check` catches it by this type.
struct ListOptions {};

}  // namespace

// An empty return means the value is accepted. `strtol` reports overflow through errno but never
// clears it, hence the reset. `*end` refuses trailing text such as "12x". The empty text needs its
// own test, since it would otherwise read as a complete 0.
CLI::Validator wholeNumber(long min, long max, const std::string& what) {
    return CLI::Validator(
        [min, max, what](std::string& text) -> std::string {
            char* end = nullptr;
            errno = 0;
            const long v = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || errno || *end || v < min || v > max) return "'" + text + "': wants " + what;
            return {};
        },
        what);
}

// Works like `wholeNumber`, with an optional open lower bound: with min 0 not included, "0" is
// refused and "0.5" passes. The finite test is needed for "nan", which no range comparison would
// catch.
CLI::Validator decimal(double min, bool minIncluded, double max, const std::string& what) {
    return CLI::Validator(
        [min, minIncluded, max, what](std::string& text) -> std::string {
            char* end = nullptr;
            errno = 0;
            const double v = std::strtod(text.c_str(), &end);
            if (text.empty() || errno || *end || !std::isfinite(v) || v < min || (!minIncluded && v == min) || v > max)
                return "'" + text + "': wants " + what;
            return {};
        },
        what);
}

// "1,20" is split at the comma and each part checked. Without extra arguments, a following
// separate word is left for the positionals. TakeAll replaces the constructor's TakeLast default,
// so repeated lists add up.
CLI::Option* addFrameList(CLI::App& app, const std::string& name, std::vector<long>& out, const std::string& help) {
    return app.add_option(name, out, help)
        ->delimiter(',')
        ->check(wholeNumber(1, LONG_MAX, "frame numbers from 1, e.g. 1,20"))
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// `m_app` is built from `m_name`, as `name` has been moved from by then; this relies on the
// members' declaration order.
Program::Program(std::string name, std::string what, std::string synopsis)
    : m_name(std::move(name)), m_synopsis(std::move(synopsis)), m_app(std::move(what), m_name) {
    while (!m_synopsis.empty() && m_synopsis.back() == '\n') m_synopsis.pop_back();
    m_app.formatter(std::make_shared<Formatter>(m_synopsis));
    m_app.set_help_flag("-h,--help", "print this help and exit");
    // The option list a test compares the help with; not shown in the help.
    // Taken as soon as it is seen, before the required options are checked.
    m_app.add_flag_callback("--list-options", [] { throw ListOptions(); })->group("")->trigger_on_parse();
    // Applies only to options added after this line: a repeated option keeps its last value unless
    // it sets another policy.
    m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// The help and required-option exceptions derive from `ParseError`, so their handlers must stay
// above the general one.
Program::Outcome Program::check(int argc, const char* const* argv, std::string& message) {
    try {
        m_app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = m_app.help();
        return Outcome::HELP;
    } catch (const ListOptions&) {
        message.clear();
        for (const std::string& n : optionNames()) message += n + "\n";
        return Outcome::HELP;
    } catch (const CLI::RequiredError& e) {
        // An unknown option is the first thing to say: a missing one may be
        // only the misspelt one.
        const std::vector<std::string> unknown = m_app.remaining();
        message = unknown.empty() ? e.what() : "unknown option " + unknown.front();
        return Outcome::USAGE;
    } catch (const CLI::ParseError& e) {
        message = e.what();
        // Keeps the error to one line, as callers are promised.
        for (char& c : message)
            if (c == '\n') c = ' ';
        return Outcome::USAGE;
    }
    return Outcome::GO;
}

int Program::parse(int argc, const char* const* argv) {
    std::string message;
    switch (check(argc, argv, message)) {
        case Outcome::HELP: std::fputs(message.c_str(), stdout); return EXIT_OK;
        case Outcome::USAGE: return usageError(message);
        case Outcome::GO: break;
    }
    // Lies outside the exit codes, so a caller can stop on any result of 0 or more.
    return -1;
}

int Program::usageError(const std::string& line) const {
    std::fprintf(stderr, "%s: %s\n%s\n", m_name.c_str(), line.c_str(), m_synopsis.c_str());
    return EXIT_USAGE;
}

int Program::inputError(const std::string& line) const {
    std::fprintf(stderr, "%s: %s\n", m_name.c_str(), line.c_str());
    return EXIT_USAGE;
}

std::vector<std::string> Program::optionNames() const {
    std::vector<std::string> names;
    for (const CLI::Option* o : m_app.get_options()) {
        // An empty group marks a hidden option, which keeps "--list-options" out of its own list.
        if (o->get_group().empty()) continue;
        for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
        // A positional has no long name and is listed without dashes; an option with only a short
        // name is left out.
        if (o->get_lnames().empty() && o->get_positional()) names.push_back(o->get_name());
    }
    return names;
}

}  // namespace cli
