#pragma once
// The save of a file whose identity a replacement would change (more than
// one hard link, an owner or attribute the process cannot give, a folder it
// cannot write while the file itself is writable): the file is rewritten in
// place. First a journal of the old bytes, complete and flushed
// (RewriteJournal.h), then the overwrite, truncation and flush, then the
// journal goes. A run killed in between leaves the journal, and the next run
// that touches the file's folder puts it back.

#include "files/PinnedFile.h"

#include <string_view>

namespace sveltra {

// Rewrites `file` in place behind a journal, as described above. Raises
// EFCreateError, EFChangedError or EWriteError; on EWriteError the old bytes
// are written back first, and when even that fails, EFNotRestoredError names
// the journal, which stays. The file keeps its inode, so its metadata stays
// whatever it is meanwhile; its bytes must be those loaded.
void RewriteInPlace(const PinnedFile& file, std::string_view bytes);

} // namespace sveltra
