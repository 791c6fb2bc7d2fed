#pragma once
// Opening the files of a run that reads without saving in place (--check,
// --output) by the rules of a batch: a listed link is passed over, a listed
// file that is gone is told as vanished.

#include "PinnedFile.h"

#include <optional>
#include <string>

namespace sveltra::cli {

enum class EntryState { Opened, Link, Vanished };

// `name` in `folder`: Opened with `file` set, or Link or Vanished. Raises
// EFOpenError for any other fault.
EntryState OpenEntry(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::optional<PinnedFile>& file);

} // namespace sveltra::cli
