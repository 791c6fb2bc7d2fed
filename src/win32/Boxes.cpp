#include "win32/Boxes.h"

#include "win32/Form.h"
#include "win32/WideText.h"
#include "window/ApplicationTitle.h"
#include "window/CommandGuard.h"

#include <windows.h>

#include <vector>

namespace sveltra::win32 {

namespace {

BOOL CALLBACK CollectEnabled(HWND window, LPARAM windows)
{
    if (::IsWindowEnabled(window))
        reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}

// Owned by the active window of the program, which gets the focus back
// when the box goes; every other window of the program is disabled
// meanwhile too, as a task-modal box without an owner would, but that one
// leaves no window to give the focus back to.
void Box(const std::wstring& text, UINT icon)
{
    const HWND active = ::GetActiveWindow();
    const HWND owner = Form::Of(active) ? active : nullptr;
    std::vector<HWND> others;
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&others));
    for (HWND window : others) {
        if (window != owner)
            ::EnableWindow(window, FALSE);
    }
    const std::wstring title(ApplicationTitle());
    const UINT modality = owner ? MB_APPLMODAL : MB_TASKMODAL;
    ::MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_SETFOREGROUND | modality | icon);
    for (HWND window : others) {
        if (window != owner && ::IsWindow(window))
            ::EnableWindow(window, TRUE);
    }
}

} // namespace

std::wstring_view ApplicationTitle()
{
    static const std::wstring title = Wide(kApplicationTitle);
    return title;
}

void ShowMessage(const std::wstring& text) { Box(text, 0); }

void ShowError(std::string_view text) { Box(Wide(text), MB_ICONERROR); }

bool RunGuarded(const std::function<void()>& command)
{
    return RunCommand(command, [](const std::string& text) { ShowError(text); });
}

} // namespace sveltra::win32
