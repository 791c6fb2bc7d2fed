#pragma once
// The file list: the files of one folder that match a mask of ";"-separated
// wildcard pieces, sorted ignoring letter case, with a single selection. What
// it lists is the file layer's listing (FolderListing.h); the list only
// shows it and keeps the selection.

#include "files/FolderListing.h"
#include "win32/Control.h"

#include <string>
#include <vector>

namespace sveltra::win32 {

class FileListBox : public Control {
public:
    // Starts at the process's current folder with the mask the layout gives.
    FileListBox();

    // The listed folder as the system reports a current folder.
    const std::wstring& Directory() const { return directory_; }
    // Makes `folder` current and reads it when it differs from the listed
    // one (letter case ignored). Raises EInOutError when it cannot be
    // entered or read; the list then stays as it was.
    void SetDirectory(const std::wstring& folder);

    const std::wstring& Mask() const { return mask_; }
    // Stores the mask and reads the list again unless it equals the current
    // one exactly.
    void SetMask(const std::wstring& mask);

    // Reads the entries anew (entering the listed folder first); afterwards
    // nothing is selected.
    void Update();

    int Count() const;
    void SelectFirst();
    // The selected entry's position, -1 when none is selected.
    int ItemIndex() const;
    // Selects the entry at `index` and scrolls to it, unless it is current.
    void SetItemIndex(int index);

    // The full path of the selection: the folder, a backslash unless it ends
    // with one, the entry; empty when nothing is selected.
    std::wstring FilePath() const;
    // Where the entry at `index` lies beneath the listed folder ("a.htm",
    // "sub/a.htm"), as the file layer's bytes, for a batch.
    std::string ListedPath(int index) const;

protected:
    void Make() override;
    void Rescaled() override;

private:
    void Read(const std::wstring& folder);

    std::wstring directory_;
    std::wstring mask_;
    std::vector<ListedFile> files_;
    bool read_ = false;
};

} // namespace sveltra::win32
