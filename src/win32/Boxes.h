#pragma once
// The program's boxes: the message box, the error box, and the guard that
// turns an error of a handler into the error box by the window logic's rule
// (window/CommandGuard.h). Every box has the application title as its
// caption and keeps all the program's windows from input while it is shown.

#include <functional>
#include <string>
#include <string_view>

namespace sveltra::win32 {

// The application title (window/ApplicationTitle.h) in UTF-16: the caption
// of every box and the mail link's subject.
std::wstring_view ApplicationTitle();

// The plain message box: the text, no icon, one OK button.
void ShowMessage(const std::wstring& text);
// The error box: the text (UTF-8) as the rule made it, the error icon, one
// OK button.
void ShowError(std::string_view text);

// Runs `command`; an error it raises ends it and shows in the error box.
// False when it did.
bool RunGuarded(const std::function<void()>& command);

} // namespace sveltra::win32
