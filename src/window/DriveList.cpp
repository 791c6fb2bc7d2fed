/*
 * Keeps the drive box's shown root in step with the folder list.
 */
#include "window/DriveList.h"

#include "window/FolderList.h"
#include "window/Volumes.h"

namespace sveltra {

void DriveList::SetDrive(const std::string& root)
{
    if (root == drive_)
        return;
    drive_ = root;
    if (Shows)
        Shows(drive_);
    // Compared by volume, so a folder list already on that volume is not sent back to its root.
    if (folders_ && VolumeOf(folders_->Directory(), roots_) != root)
        folders_->SetDirectory(root);
}

void DriveList::FollowDirectory(const std::string& folder)
{
    drive_ = VolumeOf(folder, roots_);
    if (Shows)
        Shows(drive_);
}

} // namespace sveltra
