#pragma once
// The folder part of a mask piece ("inc/*.htm"), resolved beneath the folder
// being listed: one name at a time from that folder's open handle, never
// through a symbolic link, never with ".." and never from the root, so that
// a piece cannot reach outside the folder it is listed in.

#include "files/PinnedFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

// A mask piece split at its last "/": the folder part, with empty and "."
// names dropped ("" when there is none, "./*.htm" included), and the name
// pattern. `leaves` when the folder part starts with "/" or holds "..".
struct MaskPiece {
    std::string folder;   // "inc" or "inc/sub"; never ends with "/"
    std::string pattern;  // what is matched against the names in it
    bool leaves = false;
};
MaskPiece SplitMaskPiece(std::string_view piece);

// The first piece of `mask` whose folder part would leave the folder.
std::optional<std::string> PieceLeavingFolder(std::string_view mask);

// Opens `folderPart` (as MaskPiece::folder holds it, "" for the folder
// itself) beneath the open folder `base`, on a handle of its own. On failure
// the status says why: IsLink when a name on the way is a symbolic link,
// Outside when the part would leave the folder, else the system's reason.
os::Result<os::Handle> OpenFolderBeneath(os::HandleRef base, std::string_view folderPart);

// The same for a folder held open, named FullPathInFolder(base's path,
// folderPart). Raises EInOutError.
FolderRef OpenFolderBeneath(const FolderRef& base, std::string_view folderPart);

} // namespace sveltra
