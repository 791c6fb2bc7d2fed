#pragma once
// What the folder list holds for a folder: the root, each folder down the
// path to it (open), then its sub-folders (closed) in the file list's order
// of names; the current folder is the last open row. Paths are the file
// layer's: "/" as separator, the root "/" or a drive's "C:/".

#include <string>
#include <vector>

namespace sveltra {

struct FolderRow {
    std::string text; // what the row shows: a folder's name, or the root
    std::string path; // the folder it opens
    int level = 0;    // how far it is indented
    bool open = false;
};

struct FolderRows {
    std::vector<FolderRow> rows;
    int current = -1; // the row of the folder itself; -1 when there are none
};

// The rows for `folder` (an absolute path, as the system reports the current
// folder) with the names of its sub-folders; none for an empty folder path.
FolderRows RowsOfFolder(const std::string& folder, std::vector<std::string> subFolders);

// The names of the sub-folders of `folder`, through the file seam: links to
// folders count, hidden ones (dot names, and those the system marks hidden
// or system) do not; a folder that cannot be read lists nothing.
std::vector<std::string> SubFolders(const std::string& folder);

} // namespace sveltra
