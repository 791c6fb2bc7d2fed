#include "cli/Run.h"
#include "files/SystemFiles.h"

#include <clocale>

#ifdef _WIN32
#include "cli/WindowsEntry.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    // File names fold and sort by the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    // Past a file-size limit a write fails with EFBIG and the run says
    // "Stream write error", for standard output as for files, instead of
    // the process dying with a partial output and no word.
    sveltra::os::FailWritesPastSizeLimit();
#ifdef _WIN32
    // argv is in the ANSI code page, which cannot hold every name.
    const sveltra::cli::WindowsStreams streams;
    return sveltra::cli::RunCli(sveltra::cli::WindowsArguments(), stdin, stdout, stderr);
#else
    return sveltra::cli::RunCli({argv + 1, argv + argc}, stdin, stdout, stderr);
#endif
}
