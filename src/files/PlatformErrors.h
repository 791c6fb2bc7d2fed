#pragma once
// Errors that file access raises, with the texts users see in the error box.
// They are the only exceptions that travel from the optimizer and the file
// listing to the windows and the command line.

#include "SystemFiles.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace sveltra {

class EPlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Cannot open file <path>"
class EFOpenError : public EPlatformError {
public:
    explicit EFOpenError(const std::string& path);
};

// "Cannot create file <path>"
class EFCreateError : public EPlatformError {
public:
    explicit EFCreateError(const std::string& path);
};

// "Cannot save changed file <path>": the name no longer holds the file that
// was loaded (changed, replaced or removed by someone else meanwhile).
class EFChangedError : public EPlatformError {
public:
    explicit EFChangedError(const std::string& path);
};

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

// An error message as the error box and the command line show it: a full stop
// is added when the last byte is above '.' (so "x." and "x!" stay as they are;
// a message ending in a non-ASCII character gets one).
std::string WithFullStop(std::string_view message);

} // namespace sveltra
