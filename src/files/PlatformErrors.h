#pragma once
// Errors that file access raises, with the texts users see in the error box.
// They are the only exceptions that travel from the optimizer and the file
// listing to the windows and the command line.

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

// "<path>: not restored after an interrupted rewrite, its old bytes are in
// <copy>": a rewrite in place was cut short and its safety copy could not be
// put back; the copy stays where it is.
class EFNotRestoredError : public EPlatformError {
public:
    EFNotRestoredError(const std::string& path, const std::string& copy);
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

// A folder that cannot be entered; the text is the system's message for errno.
class EInOutError : public EPlatformError {
public:
    explicit EInOutError(int errorCode);
    int errorCode() const { return code_; }

private:
    int code_;
};

// An error message as the error box and the command line show it: a full stop
// is added when the last byte is above '.' (so "x." and "x!" stay as they are;
// a message ending in a non-ASCII character gets one).
std::string WithFullStop(std::string_view message);

} // namespace sveltra
