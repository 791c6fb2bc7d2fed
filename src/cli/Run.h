#pragma once
// The whole of sveltra-cli but main(): parses the arguments and optimizes
// every path, reporting failures and going on with the next file.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra::cli {

// `args` without the program name; "-" reads `in` and writes `out`, help and
// version go to `out`, errors and the --verbose report to `err`. Returns the
// exit status: 0 all done, 1 a file failed or a path is missing, 2 usage.
int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err);

// "sveltra-cli: " + message, with "." appended when the message's last byte
// is above "." (so a path ending in a letter gets a full stop), and a newline.
std::string ErrorLine(std::string_view message);

} // namespace sveltra::cli
