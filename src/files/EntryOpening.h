#pragma once
// Opening the files a listing found, by the rules of a batch: a listed link
// is passed over, a listed file that is gone is told as vanished.

#include "PinnedFile.h"

#include <optional>
#include <string>

namespace sveltra {

enum class EntryState { Opened, Link, Vanished };

// `name` in `folder`: Opened with `file` set, or Link or Vanished. Raises
// EFOpenError for any other fault.
EntryState OpenEntry(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::optional<PinnedFile>& file);

// Where an entry that a mask piece with a folder part found lives: its full
// path, its folder and its name. `entryPath` is relative to `folder`, or
// absolute.
struct ListedEntry {
    std::string path;
    FolderAndName place;
};
ListedEntry LocateListedEntry(const std::string& folder, const std::string& entryPath);

// Such an entry, opened as OpenEntry does; `path` receives its full path.
// A folder that cannot be opened is EFOpenError for the entry.
EntryState OpenListedEntry(const std::string& folder, const std::string& entryPath, std::string& path,
                           std::optional<PinnedFile>& file);

// After an EFOpenError for `name`: true when the name is no longer there.
bool EntryIsGone(const OpenFolder& folder, const std::string& name);

} // namespace sveltra
