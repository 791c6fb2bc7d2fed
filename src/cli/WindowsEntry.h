#pragma once
// What the command line needs of Windows before it runs: its arguments as
// UTF-8, and standard streams that carry bytes as they are.

#include <string>
#include <vector>

namespace sveltra::cli {

// The arguments after the program's name, from the UTF-16 command line,
// turned into UTF-8 once. "\" between names becomes "/", the separator the
// file layer cuts paths at: Windows allows neither in a name.
std::vector<std::string> WindowsArguments();

// Binary standard streams (no CR added, no stop at a Ctrl-Z byte) and UTF-8
// output on a console, as long as it lives; the console's code page is put
// back afterwards.
class WindowsStreams {
public:
    WindowsStreams();
    ~WindowsStreams();
    WindowsStreams(const WindowsStreams&) = delete;
    WindowsStreams& operator=(const WindowsStreams&) = delete;

private:
    unsigned int outputCodePage_ = 0;
};

} // namespace sveltra::cli
