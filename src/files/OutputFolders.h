#pragma once
// The folder tree a run writes its results to (the command line's --output),
// created as it is needed. The root is the user's own path, links and all;
// below it every folder is opened one name at a time from its parent's open
// handle without following a link, so no result lands outside the tree.

#include "files/PinnedFile.h"

#include <string>
#include <utility>
#include <vector>

namespace sveltra {

class OutputFolders {
public:
    // Nothing is created yet.
    explicit OutputFolders(std::string root);

    // The folder `relative` below the root ("" for the root itself, "a/b"),
    // created with its parents as needed. Raises EInOutError when a
    // folder cannot be created or opened, "not a folder" when something other
    // than a folder (a link to one included) holds a name on the way.
    FolderRef Folder(const std::string& relative);

    // Folders that got a new sub-folder since the last call; their entries
    // must be flushed before the results in those sub-folders count as saved.
    std::vector<FolderRef> TakeGrownFolders() { return std::exchange(grown_, {}); }

    const std::string& Root() const { return root_; }

private:
    FolderRef OpenRoot();
    FolderRef OpenBelow(const FolderRef& parent, const std::string& name);

    std::string root_;
    FolderRef rootFolder_;
    // The last folder asked for: a run hands in the files of a folder together.
    std::string lastRelative_;
    FolderRef last_;
    std::vector<FolderRef> grown_;
};

} // namespace sveltra
