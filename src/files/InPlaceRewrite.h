#pragma once
// The save of a file whose identity a replacement would change (more than
// one hard link, an owner or attribute the process cannot give, a folder it
// cannot write while the file itself is writable): the file is rewritten in
// place. First a flushed safety copy of the old bytes
// (`.NAME.sveltra-backup-XXXXXX` beside it, or in the temporary folder when
// its own folder is not writable), then the overwrite, truncation and flush,
// then the copy goes. A crash in between leaves that copy.

#include "PinnedFile.h"

#include <string_view>

namespace sveltra {

// Rewrites `file` in place behind a flushed safety copy, as described above.
// Raises EFCreateError, EFChangedError or EWriteError; on EWriteError the old
// bytes are written back first.
void RewriteInPlace(const PinnedFile& file, std::string_view bytes);

} // namespace sveltra
