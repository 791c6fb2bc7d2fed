#include "CommandLine.h"

#include <cstddef>

namespace sveltra::cli {
namespace {

// Sets the flag that `name` stands for; false for an unknown name.
bool SetAction(ActionFlags& flags, std::string_view name)
{
    if (name == "trim") flags.Probels = true;
    else if (name == "spaces") flags.Probels2 = true;
    else if (name == "comments") flags.Comments = true;
    else if (name == "empty") flags.Empty = true;
    else if (name == "join") flags.Return = true;
    else return false;
    return true;
}

// "--name=value" or "--name value": the value, or nothing when it is missing.
// `i` moves past a value taken from the next argument.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name)
{
    const std::string& arg = args[i];
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
}

bool IsOption(const std::string& arg, std::string_view name)
{
    return arg == name ||
           (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

ParsedCommandLine UsageError(std::string message)
{
    ParsedCommandLine parsed;
    parsed.request = Request::UsageError;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

std::optional<ActionFlags> ParseActionList(std::string_view list)
{
    if (list == "none") return ActionFlags::none();
    ActionFlags flags = ActionFlags::none();
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (!SetAction(flags, name)) return std::nullopt;
        if (comma == std::string_view::npos) return flags;
        start = comma + 1;
    }
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    Options& options = parsed.options;
    bool onlyPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyPaths || arg == "-" || arg.empty() || arg[0] != '-') {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--help") {
            parsed.request = Request::Help;
            return parsed;
        } else if (arg == "--version") {
            parsed.request = Request::Version;
            return parsed;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (IsOption(arg, "--actions")) {
            const auto list = OptionValue(args, i, "--actions");
            if (!list) return UsageError("option --actions needs a list of actions");
            const auto flags = ParseActionList(*list);
            if (!flags) return UsageError("unknown action list '" + *list + "'");
            options.flags = *flags;
        } else if (IsOption(arg, "--mask")) {
            const auto mask = OptionValue(args, i, "--mask");
            if (!mask) return UsageError("option --mask needs a mask");
            options.mask = *mask;
        } else {
            return UsageError("unknown option '" + arg + "'");
        }
    }
    if (options.paths.empty()) return UsageError("no path given");
    parsed.request = Request::Run;
    return parsed;
}

std::string UsageText()
{
    return "Usage: sveltra-cli [--actions LIST] [--mask MASK] [--verbose] PATH...\n"
           "Try 'sveltra-cli --help' for more information.\n";
}

std::string HelpText()
{
    return "Usage: sveltra-cli [--actions LIST] [--mask MASK] [--verbose] PATH...\n"
           "Makes HTML files smaller in place.\n"
           "\n"
           "A file PATH is rewritten in place; a folder PATH rewrites the files in it\n"
           "that match MASK; '-' reads standard input and writes the result to standard\n"
           "output.\n"
           "\n"
           "  --actions LIST  comma-separated actions, applied in this order whatever\n"
           "                  order LIST names them in:\n"
           "                    trim      remove leading and trailing blanks of lines\n"
           "                    spaces    tabs to spaces, runs of spaces to one\n"
           "                    comments  remove <!-- --> comments\n"
           "                    empty     remove empty lines\n"
           "                    join      join all lines into one\n"
           "                  or 'none' (line ends only); default trim,spaces,comments,empty\n"
           "  --mask MASK     wildcard patterns separated by ';', letter case ignored;\n"
           "                  default *.htm*\n"
           "  --verbose       report each file's size before and after, and a total,\n"
           "                  on standard error\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "Exit status: 0 when every file was done, 1 when a file failed or a path does\n"
           "not exist, 2 for a usage error.\n";
}

std::string VersionText() { return "sveltra-cli 1.1\n"; }

} // namespace sveltra::cli
