#include "win32/Boxes.h"

#include "win32/WideText.h"
#include "window/CommandGuard.h"

#include <windows.h>

namespace sveltra::win32 {

namespace {

// No owner and task-modal: every window of the program is disabled while
// the box is up, and the box stands centred on the screen.
void Box(const std::wstring& text, UINT icon)
{
    const std::wstring title(ApplicationTitle());
    ::MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

} // namespace

std::wstring_view ApplicationTitle() { return L"Sveltra  ver 1.1"; }

void ShowMessage(const std::wstring& text) { Box(text, 0); }

void ShowError(std::string_view text) { Box(Wide(text), MB_ICONERROR); }

bool RunGuarded(const std::function<void()>& command)
{
    return RunCommand(command, [](const std::string& text) { ShowError(text); });
}

} // namespace sveltra::win32
