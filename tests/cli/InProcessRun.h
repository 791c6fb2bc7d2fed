#pragma once
// sveltra-cli run in the test's own process, its standard streams in
// temporary files, for tests that look at what a run says and leaves.

#include "cli/ProgressLine.h"
#include "cli/Run.h"

#include <cstdio>
#include <string>
#include <vector>

namespace sveltra::cli {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The whole of `stream` from its start; closes it.
inline std::string ReadBack(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, got);
    std::fclose(stream);
    return text;
}

// A terminal that is none, on the real clock: no progress line.
inline RunEnvironment NoTerminal() { return {[](std::FILE*) { return false; }, SteadyClock()}; }

inline Outcome RunIn(const std::vector<std::string>& args, const std::string& input = "",
                     const RunEnvironment& environment = NoTerminal())
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    Outcome outcome;
    outcome.status = RunCli(args, in, out, err, environment);
    std::fclose(in);
    outcome.out = ReadBack(out);
    outcome.err = ReadBack(err);
    return outcome;
}

} // namespace sveltra::cli
