// sveltra.exe: the window program on the Windows API.

#include "win32/Startup.h"
#include "win32/Unit1.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // A drive without a medium answers with an error, not with a box of the
    // system's asking for one.
    ::SetErrorMode(SEM_FAILCRITICALERRORS);
    sveltra::win32::InitVisualStyle();
    sveltra::win32::CreateApplicationWindows();
    Form1->Show();
    const int exitCode = sveltra::win32::RunMessageLoop();
    sveltra::win32::DestroyApplicationWindows();
    return exitCode;
}
