#pragma once
// Optimizing one file in place (the public entry points of the optimizer).

#include "ActionFlags.h"
#include "LineList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

// Empties workList, loads path into it, applies the set actions in their fixed
// order and saves the list back to path (links followed; the file is pinned
// at load, Replacement.h). Raises EFOpenError, EReadError, EFChangedError,
// EFCreateError or EWriteError; on any error the file keeps its old bytes.
// A file with a UTF-16 or UTF-32 byte-order mark is optimized as text in its
// encoding (MarkedEncodings.h); its lines stay in workList as unit text.
// Returns the number of bytes saved.
std::size_t OptimizeFile(LineList& workList, const std::string& path, ActionFlags flags);

// The bytes OptimizeFile would write for a file holding `text`.
std::string OptimizeText(std::string_view text, ActionFlags flags);

// The actions on `text` as bytes, whatever it starts with: the byte rules
// that OptimizeText runs on a file's characters.
std::string OptimizeBytes(std::string_view text, ActionFlags flags);

} // namespace sveltra
