#pragma once
// The whole of sveltra-cli but main(): parses the arguments and optimizes
// every path, reporting failures and going on with the next file.

#include "cli/ProgressLine.h"

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra::cli {

// What the run asks of its surroundings, so that a test can stand in.
struct RunEnvironment {
    // Whether a stream is a terminal (the progress line shows only there).
    std::function<bool(std::FILE*)> isTerminal;
    MonotonicClock clock;
};

// The real terminal test and the steady clock.
RunEnvironment SystemEnvironment();

// `args` without the program name; "-" reads `in` and writes `out`, help and
// version go to `out`, errors, the --verbose report and the progress line to
// `err`. Returns the exit status: 0 all done, 1 a file failed or a path is
// missing (or, with --check, a file would change), 2 usage.
int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);
int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err,
           const RunEnvironment& environment);

// "sveltra-cli: " + message and a newline. No line of the command line ends
// with a full stop of its own (the window's boxes add one): after a name it
// would read as part of the name.
std::string ErrorLine(std::string_view message);

} // namespace sveltra::cli
