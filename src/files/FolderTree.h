#pragma once
// A folder and, on request, every sub-folder below it, listed with the mask
// rules of FolderListing.h in each. Each folder is opened once, relative to
// its parent's open handle and without following a link, and the same
// handle is handed on, so no path is resolved a second time.

#include "files/FolderListing.h"
#include "files/PinnedFile.h"

#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

class FolderTreeVisitor {
public:
    virtual ~FolderTreeVisitor() = default;
    // One folder: open, its path relative to the root ("" for the root,
    // "sub/deeper" below it) and the files the mask selects there.
    virtual void Visit(const FolderRef& folder, const std::string& relative, std::vector<ListedFile> files) = 0;
    // A sub-folder that could not be opened or read; the walk goes on
    // without it.
    virtual void Unreadable(const std::string& path, const os::IoStatus& error) = 0;
};

// Visits `root`, then with `recursive` its sub-folders depth first, in the
// listing's name order. The walk feeds batches, which pass every symbolic
// link over and say so, so each link the mask selects is listed, whatever it
// points at (ListedLinks::All). Hidden folders (names starting with ".") and symbolic
// links to folders are not entered, nor is a folder met again below itself.
// Only the chain of folders from the root to the one being visited is held
// open. Raises EInOutError when `root` cannot be opened or listed.
void WalkFolderTree(const std::string& root, std::string_view mask, bool recursive, FolderTreeVisitor& visitor);

} // namespace sveltra
