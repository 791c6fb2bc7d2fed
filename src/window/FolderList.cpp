#include "window/FolderList.h"

#include "window/CurrentFolder.h"
#include "window/FileList.h"

namespace sveltra {

FolderList::FolderList() : directory_(CurrentFolderPath()) { rows_ = RowsOfFolder(directory_, SubFolders(directory_)); }

void FolderList::SetDirectory(const std::string& folder)
{
    if (folder == directory_)
        return;
    const std::string entered = EnterFolder(folder);
    // The file list reads before anything here changes, so a folder that can
    // be entered but not read leaves every control on the previous folder.
    if (fileList_) {
        try {
            fileList_->SetDirectory(entered);
        } catch (...) {
            ReturnToFolder(directory_);
            throw;
        }
    }
    directory_ = entered;
    Rebuild();
    if (DriveFollows)
        DriveFollows(directory_);
    if (Opened)
        Opened();
}

void FolderList::Rebuild()
{
    rows_ = RowsOfFolder(directory_, SubFolders(directory_));
    if (RowsChanged)
        RowsChanged();
}

} // namespace sveltra
