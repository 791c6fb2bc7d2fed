#pragma once
// Whole-file reads of a file the user names by its path.

#include <string>

namespace sveltra {

// Reads every byte of the regular file at `path` (links followed).
// Raises EFOpenError (missing, no access, not a regular file) or EReadError.
std::string ReadWholeFile(const std::string& path);

} // namespace sveltra
