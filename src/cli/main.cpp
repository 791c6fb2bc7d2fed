#include "Run.h"

#include <clocale>

int main(int argc, char** argv)
{
    // File names fold and sort by the user's locale, as in the windows.
    std::setlocale(LC_ALL, "");
    return sveltra::cli::RunCli({argv + 1, argv + argc}, stdin, stdout, stderr);
}
