#pragma once
// What every save checks of a pinned file before it writes: that the name
// still holds the file that was loaded, and that the file may be written.

#include "files/PinnedFile.h"

namespace sveltra {

// True when the name holds the loaded file, unchanged (never through a link).
bool NameHoldsLoadedFile(const PinnedFile& file);

// A failure to reach the file by its name: EFChangedError when the name was
// changed under us, else EFCreateError (the file refuses to be written).
[[noreturn]] void ThrowUnreachable(const PinnedFile& file);

// A file without any write permission bit is read-only, for root too (as
// the read-only attribute is elsewhere); otherwise the system decides.
// Raises EFCreateError or, when the name changed, EFChangedError.
void CheckWritable(const PinnedFile& file);

} // namespace sveltra
