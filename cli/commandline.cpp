/*
 * Reads a program's arguments against the options it declared beforehand. Each option is bound to
 * a variable of the caller's; parse() writes through that pointer as it meets the option and
 * returns what is left as operands. Mistakes go through usageError() to standard error. Names,
 * usage text and variables are held by view or pointer, so they must outlive the CommandLine.
 */
#include "cli/commandline.h"

#include "cli/visibletext.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace Cli {

std::string errorLine(std::string_view program, std::string_view message)
{
    std::string line;
    line.reserve(program.size() + message.size() + 3);
    line.append(program).append(": ").append(message).push_back('\n');
    return line;
}

void printError(std::string_view program, std::string_view message)
{
    const std::string line = errorLine(program, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

std::optional<int> positiveNumber(std::string_view text)
{
    int number = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // from_chars() stops at the first character that is no digit, so "12x" gives 12 with stop
    // short of the end and is refused; "99999999999" sets error, and "0" fails number < 1.
    if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || number < 1)
        return std::nullopt;
    return number;
}

CommandLine::CommandLine(std::string_view program, std::string_view usage)
    : m_program(program)
    , m_usage(usage)
{
}

void CommandLine::addFlag(std::string_view name, bool &isSet)
{
    m_options.push_back({name, &isSet, nullptr});
}

void CommandLine::addValue(std::string_view name, std::string &value)
{
    m_options.push_back({name, nullptr, &value});
}

const CommandLine::Option *CommandLine::find(std::string_view name) const
{
    const auto option = std::find_if(m_options.begin(), m_options.end(),
                                     [&](const Option &each) { return each.name == name; });
    return option == m_options.end() ? nullptr : &*option;
}

std::optional<std::vector<std::string>> CommandLine::parse(int argc, char **argv) const
{
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        const Option *option = optionsEnded ? nullptr : find(argument);
        if (option && option->flag) {
            *option->flag = true;
        } else if (option) {
            // The end is tested first, as argv[argc] is null. The next argument is taken whatever
            // it looks like: for a value option named --out, "--out --" stores "--".
            if (i + 1 == argc || argv[i + 1][0] == '\0') {
                usageError(std::string(argument) + " needs a value");
                return std::nullopt;
            }
            *option->value = argv[++i];
        } else if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument.starts_with("--")) {
            // Only a double dash is refused, so an undeclared "-x" becomes an operand. Options met
            // before the bad one keep what they set.
            usageError("bad option " + visibleText(argument));
            return std::nullopt;
        } else {
            operands.emplace_back(argument);
        }
    }
    return operands;
}

int CommandLine::usageError(std::string_view why) const
{
    printError(m_program, why);
    std::string line = "usage: ";
    line.append(m_usage).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    return ExitBadUsage;
}

} // namespace Cli
