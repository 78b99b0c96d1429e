#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the shipped command-line programs share: their exit codes, their messages on standard
// error, and reading their arguments, so each program states only its own options.
namespace Cli {

enum ExitCode
{
    ExitSuccess = 0,
    ExitFailure = 1, // the work failed for at least one input
    ExitBadUsage = 2,
};

// "PROGRAM: MESSAGE" as one line, ended.
std::string errorLine(std::string_view program, std::string_view message);

// Prints errorLine(program, message) on standard error.
void printError(std::string_view program, std::string_view message);

// A whole number from 1 up, written in decimal and nothing else.
std::optional<int> positiveNumber(std::string_view text);

// The options of one program and its usage line. An argument that names a declared option is that
// option; any other that starts with "--" is a bad option, unless it follows "--", which ends the
// options. Everything else is an operand, taken as the bytes given.
class CommandLine
{
public:
    CommandLine(std::string_view program, std::string_view usage);

    void addFlag(std::string_view name, bool &isSet);
    // An option followed by a non-empty value.
    void addValue(std::string_view name, std::string &value);

    // Sets the options given and returns the operands, or fails as usageError does.
    std::optional<std::vector<std::string>> parse(int argc, char **argv) const;

    // Prints why the command line is wrong, then the usage line; gives ExitBadUsage.
    int usageError(std::string_view why) const;

private:
    struct Option
    {
        std::string_view name;
        bool *flag = nullptr;         // set by a flag
        std::string *value = nullptr; // set by an option with a value
    };

    const Option *find(std::string_view name) const;

    std::string_view m_program;
    std::string_view m_usage;
    std::vector<Option> m_options;
};

} // namespace Cli
