#pragma once
// Optimizing one file in place (the public entry points of the optimizer).

#include "ActionFlags.h"
#include "LineList.h"

#include <string>
#include <string_view>

namespace sveltra {

// Empties workList, loads path into it, applies the set actions in their fixed
// order and saves the list back to path. Raises EFOpenError, EReadError,
// EFCreateError or EWriteError; on any error the file keeps its old bytes.
void OptimizeFile(LineList& workList, const std::string& path, ActionFlags flags);

// The bytes OptimizeFile would write for a file holding `text`.
std::string OptimizeText(std::string_view text, ActionFlags flags);

} // namespace sveltra
