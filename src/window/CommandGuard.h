#pragma once
// The one rule by which an error of a command becomes the error box: the
// command ends there, nothing is undone, and the box shows the error's
// message with "." appended when its last character's code is above that
// of ".". Each toolkit runs every handler it calls through RunCommand.

#include <functional>
#include <string>

namespace sveltra {

// Runs `command`; a platform error (or any std::exception) ends it and its
// message, as the box shows it, goes to `showError`. False when the command
// ended with an error.
bool RunCommand(const std::function<void()>& command, const std::function<void(const std::string& text)>& showError);

} // namespace sveltra
