#pragma once
// The program's boxes: the message box, the error box with its text rule,
// the guard that turns an error of a handler into the error box, and the
// box of recovery notes after an interrupted rewrite. Every box has the
// application title as its caption and keeps all the program's windows from
// input while it is shown.

#include "files/JournalRecovery.h"

#include <functional>
#include <string>
#include <string_view>

namespace sveltra::win32 {

// "Sveltra  ver 1.1": the caption of every box and the mail link's subject.
std::wstring_view ApplicationTitle();

// The plain message box: the text, no icon, one OK button.
void ShowMessage(const std::wstring& text);
// The error box: an error's message (UTF-8, as the file layer words it) with
// the full stop the rule asks for, the error icon, one OK button.
void ShowError(std::string_view message);

// Runs `command`; an error it raises ends it and shows in the error box.
// False when it did.
bool RunGuarded(const std::function<void()>& command);

// While a command that saves runs, files an interrupted rewrite left behind
// are put back as it meets them; what was put back (or could not be) shows
// in one message box when the command ends, before any error of its own.
class RecoveryNotesBox {
public:
    RecoveryNotesBox();
    RecoveryNotesBox(const RecoveryNotesBox&) = delete;
    RecoveryNotesBox& operator=(const RecoveryNotesBox&) = delete;
    ~RecoveryNotesBox();

private:
    std::wstring notes_;
    RecoveryRound round_;
};

} // namespace sveltra::win32
