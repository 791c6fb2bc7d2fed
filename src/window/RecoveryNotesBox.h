#pragma once
// While a command that saves runs, files an interrupted rewrite left are put
// back as it meets them; what was put back (or could not be) is shown in one
// message box when the command ends, before any error of its own.

#include "files/JournalRecovery.h"

#include <functional>
#include <string>

namespace sveltra {

class RecoveryNotesBox {
public:
    // `show` is the window's message box.
    explicit RecoveryNotesBox(std::function<void(const std::string& text)> show);
    RecoveryNotesBox(const RecoveryNotesBox&) = delete;
    RecoveryNotesBox& operator=(const RecoveryNotesBox&) = delete;
    ~RecoveryNotesBox();

private:
    std::function<void(const std::string&)> show_;
    std::string notes_;
    RecoveryRound round_;
};

} // namespace sveltra
