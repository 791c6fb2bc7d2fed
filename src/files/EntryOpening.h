#pragma once
// Opening the files a listing found, by the rules of a batch: a listed link
// is passed over, a listed file that is gone is told as vanished. The runs
// that only read (--check, --output) open their entries here; the batch that
// saves in place opens its own pinned, and asks EntryIsGone after a failure.

#include "files/PinnedFile.h"

#include <optional>
#include <string>

namespace sveltra {

enum class EntryState { Opened, Link, Vanished };

// `name` in `folder`: Opened with `file` set, or Link or Vanished. Raises
// EFOpenError for any other fault.
EntryState OpenEntry(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::optional<PinnedFile>& file);

// After an EFOpenError for `name`: true when the name is no longer there.
bool EntryIsGone(const OpenFolder& folder, const std::string& name);

} // namespace sveltra
