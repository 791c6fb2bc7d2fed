#include "win32/Boxes.h"

#include "files/PlatformErrors.h"
#include "win32/WideText.h"

#include <windows.h>

#include <exception>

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

void ShowError(std::string_view message) { Box(Wide(WithFullStop(message)), MB_ICONERROR); }

bool RunGuarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
}

RecoveryNotesBox::RecoveryNotesBox()
    : round_([this](const RecoveryNote& note) {
          // What was passed over concerns no file of the user's.
          if (!note.passedOver.empty())
              return;
          if (!notes_.empty())
              notes_ += L'\n';
          notes_ += Wide(RecoveryText(note.path, note.copy));
      })
{
}

RecoveryNotesBox::~RecoveryNotesBox()
{
    if (notes_.empty())
        return;
    try {
        ShowMessage(notes_);
    } catch (...) {
    }
}

} // namespace sveltra::win32
