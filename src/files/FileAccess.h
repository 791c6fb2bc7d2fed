#pragma once
// Whole-file reads and saves of a file the user names by its path.

#include <string>
#include <string_view>

namespace sveltra {

// Reads every byte of the regular file at `path` (links followed).
// Raises EFOpenError (missing, no access, not a regular file) or EReadError.
std::string ReadWholeFile(const std::string& path);

// Replaces the content of the existing file at `path` (links followed, the
// link stays) with `bytes`, durably and keeping the file's identity
// (Replacement.h). Raises EFOpenError, EFCreateError, EFChangedError or
// EWriteError, and then the file keeps its old bytes.
void ReplaceFileContent(const std::string& path, std::string_view bytes);

} // namespace sveltra
