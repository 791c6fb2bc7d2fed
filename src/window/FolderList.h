#pragma once
// The folder list's rules: which folder it shows, what opening another
// does (the current folder, the file list and the drive box follow, or
// nothing changes), and its rows (FolderRows.h). The toolkit's control
// draws the rows and opens the one double-clicked or chosen with Enter.

#include "window/FolderRows.h"

#include <functional>
#include <string>

namespace sveltra {

class FileList;

class FolderList {
public:
    // Starts at the process's current folder, its rows read.
    FolderList();

    // Called once the rows are new, then once the drive box should show the
    // volume of the folder, then once the folder is opened and the file
    // list has followed it (the control's Change).
    std::function<void()> RowsChanged;
    std::function<void(const std::string& folder)> DriveFollows;
    std::function<void()> Opened;

    const std::string& Directory() const { return directory_; }
    const FolderRows& Rows() const { return rows_; }

    // Opens `folder`: makes it current, takes it as the system reports it,
    // has the file list read it, then the rows. Opening the folder shown
    // does nothing. Raises EInOutError when the folder cannot be entered or
    // the file list cannot read it; everything then stays as it was.
    void SetDirectory(const std::string& folder);

    // The file list that follows this folder (not owned).
    void SetFileList(FileList* fileList) { fileList_ = fileList; }

private:
    void Rebuild();

    std::string directory_;
    FolderRows rows_;
    FileList* fileList_ = nullptr;
};

} // namespace sveltra
