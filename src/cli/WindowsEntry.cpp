/*
 * Turns the command line into UTF-8 arguments that use '/' as the separator. WindowsStreams puts
 * the streams in binary mode and the console into UTF-8 for as long as it lives.
 */
#include "cli/WindowsEntry.h"

#include "files/WindowsText.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

namespace sveltra::cli {

std::vector<std::string> WindowsArguments()
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) return args;
    // Index 0 is the program's name.
    for (int i = 1; i < count; ++i) {
        std::string arg = os::Utf8FromWide(wide[i]);
        std::replace(arg.begin(), arg.end(), '\\', '/');
        args.push_back(std::move(arg));
    }
    ::LocalFree(wide);
    return args;
}

WindowsStreams::WindowsStreams()
{
    for (std::FILE* stream : {stdin, stdout, stderr}) (void)::_setmode(::_fileno(stream), _O_BINARY);
    outputCodePage_ = ::GetConsoleOutputCP();
    // A code page of 0 means there is no console, so nothing is switched here or put back later.
    if (outputCodePage_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

WindowsStreams::~WindowsStreams()
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (outputCodePage_ != 0) ::SetConsoleOutputCP(outputCodePage_);
}

} // namespace sveltra::cli
