#pragma once

#include "PinnedFile.h"

namespace sveltra {

// Removes temporary files of replacements whose process is gone
// (TempFile.h): only regular files of the caller's own (any, for the
// administrator) whose names have the temporary pattern.
void RemoveStaleTemporaries(const OpenFolder& folder);

} // namespace sveltra
