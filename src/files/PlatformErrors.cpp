/*
 * Builds the texts of the file errors. EFileError joins its text, a space and the path, and keeps
 * the parts apart. RecoveryText and JournalLeftText are free functions that the constructors
 * reuse, so the same wording is available outside an exception. WithFullStop finishes a message
 * for the error box.
 */
#include "files/PlatformErrors.h"

#include <utility>

namespace sveltra {

// For example, "Cannot open file" and "a/b.htm" give "Cannot open file a/b.htm".
EFileError::EFileError(std::string text, const std::string& path, os::IoStatus reason)
    : EPlatformError(text + " " + path)
    , text_(std::move(text))
    , path_(path)
    , reason_(reason)
{
}

EFOpenError::EFOpenError(const std::string& path)
    : EFileError("Cannot open file", path, {})
{
}

EFCreateError::EFCreateError(const std::string& path, os::IoStatus reason)
    : EFileError("Cannot create file", path, reason)
{
}

EFChangedError::EFChangedError(const std::string& path)
    : EFileError("Cannot save changed file", path, {})
{
}

EFNotRestoredError::EFNotRestoredError(const std::string& path, const std::string& copy)
    : EPlatformError(RecoveryText(path, copy)), path_(path), copy_(copy)
{
}

std::string RecoveryText(const std::string& path, const std::string& copy)
{
    // An empty copy is taken to mean that the old bytes were put back.
    if (copy.empty()) return path + ": restored after an interrupted rewrite";
    return path + ": not restored after an interrupted rewrite, its old bytes are in " + copy;
}

EJournalLeftError::EJournalLeftError(const std::string& path, const std::string& journal, const os::IoStatus& reason)
    : EPlatformError(JournalLeftText(path, journal, reason)), path_(path), journal_(journal), reason_(reason)
{
}

std::string JournalLeftText(const std::string& path, const std::string& journal, const os::IoStatus& reason)
{
    return path + ": saved, but its journal " + journal + " could not be removed: " + os::ErrorText(reason);
}

EWriteError::EWriteError()
    : EPlatformError("Stream write error")
{
}

EReadError::EReadError()
    : EPlatformError("Stream read error")
{
}

EInOutError::EInOutError(const os::IoStatus& status)
    : EPlatformError(os::ErrorText(status))
    , status_(status)
{
}

// Delegates to the status constructor, so the text comes from os::ErrorText in both cases.
EInOutError::EInOutError(int errorCode) : EInOutError(os::StatusOfCode(errorCode)) {}

std::string WithFullStop(std::string_view message)
{
    std::string text(message);
    // The bytes are compared as unsigned, so UTF-8 bytes (0x80 and above) count as above '.'; ")"
    // (0x29) gets no stop, while "5" (0x35) does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
    return text;
}

} // namespace sveltra
