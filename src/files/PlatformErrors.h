#pragma once
// Errors that file access raises, with the texts users see in the error box.
// They are the only exceptions that travel from the optimizer and the file
// listing to the windows and the command line.

#include "files/SystemFiles.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sveltra {

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An error about one file: its text, a space and the path, as the error box
// shows it. The parts stay apart for the command line, which names files in
// its own way and adds the system's reason where one is known.
class EFileError : public EPlatformError {
public:
    const std::string& text() const { return text_; } // "Cannot open file"
    const std::string& path() const { return path_; }
    // The system's reason, when a call of the system failed (ok for none).
    const os::IoStatus& reason() const { return reason_; }

protected:
    EFileError(std::string text, const std::string& path, os::IoStatus reason);

private:
    std::string text_;
    std::string path_;
    os::IoStatus reason_;
};

// "Cannot open file <path>"
class EFOpenError : public EFileError {
public:
    explicit EFOpenError(const std::string& path);
};

// "Cannot create file <path>"; `reason` is the failure of the call that
// failed, when there was one (a full disk, no free inode), ok for a rule of
// ours.
class EFCreateError : public EFileError {
public:
    explicit EFCreateError(const std::string& path, os::IoStatus reason = {});
};

// "Cannot save changed file <path>": the name no longer holds the file that
// was loaded (changed, replaced or removed by someone else meanwhile).
class EFChangedError : public EFileError {
public:
    explicit EFChangedError(const std::string& path);
};

// "<path>: not restored after an interrupted rewrite, its old bytes are in
// <copy>": a rewrite in place was cut short and its safety copy could not be
// put back; the copy stays where it is.
class EFNotRestoredError : public EPlatformError {
public:
    EFNotRestoredError(const std::string& path, const std::string& copy);
    const std::string& path() const { return path_; }
    const std::string& copy() const { return copy_; }

private:
    std::string path_;
    std::string copy_;
};

// "<path>: saved, but its journal <journal> could not be removed: <reason>":
// the file holds its new bytes and no longer names the journal, which is
// left over and goes at a later run.
class EJournalLeftError : public EPlatformError {
public:
    EJournalLeftError(const std::string& path, const std::string& journal, const os::IoStatus& reason);
    const std::string& path() const { return path_; }
    const std::string& journal() const { return journal_; }
    const os::IoStatus& reason() const { return reason_; }

private:
    std::string path_;
    std::string journal_;
    os::IoStatus reason_;
};
std::string JournalLeftText(const std::string& path, const std::string& journal, const os::IoStatus& reason);

// "Stream write error"
class EWriteError : public EPlatformError {
public:
    EWriteError();
};

// "Stream read error": the file gave fewer bytes than its size promised.
class EReadError : public EPlatformError {
public:
    EReadError();
};

// A folder that cannot be entered; the text is the system's message.
class EInOutError : public EPlatformError {
public:
    explicit EInOutError(const os::IoStatus& status);
    // The system's own error code (errno here).
    explicit EInOutError(int errorCode);
    int errorCode() const { return status_.code; }
    const os::IoStatus& status() const { return status_; }

private:
    os::IoStatus status_;
};

// The note on a file an interrupted rewrite left: "PATH: restored after an
// interrupted rewrite" when `copy` is empty (its old bytes were put back),
// else the text of EFNotRestoredError. The command line passes the paths as
// it shows them.
std::string RecoveryText(const std::string& path, const std::string& copy);

// An error message as the error box shows it: a full stop
// is added when the last byte is above '.' (so "x." and "x!" stay as they are;
// a message ending in a non-ASCII character gets one).
std::string WithFullStop(std::string_view message);

} // namespace sveltra
