#include "Run.h"
#include "SystemFiles.h"

#include <clocale>

int main(int argc, char** argv)
{
    // File names fold and sort by the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    // Past a file-size limit a write fails with EFBIG and the run says
    // "Stream write error", for standard output as for files, instead of
    // the process dying with a partial output and no word.
    sveltra::os::FailWritesPastSizeLimit();
    return sveltra::cli::RunCli({argv + 1, argv + argc}, stdin, stdout, stderr);
}
