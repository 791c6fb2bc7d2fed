#pragma once
// Whole-file reads and safe replacement of a file's bytes.

#include <string>
#include <string_view>

namespace sveltra {

// Reads every byte of the regular file at `path`.
// Raises EFOpenError (missing, no access, not a regular file) or EReadError.
std::string ReadWholeFile(const std::string& path);

// Replaces the content of `path` with `bytes` through a temporary file in the
// same folder, flushed and renamed over it; permissions stay. Raises
// EFCreateError (no write permission, even for root) or EWriteError, and
// then the file keeps its old bytes and no temporary file is left.
void ReplaceFileContent(const std::string& path, std::string_view bytes);

} // namespace sveltra
