#pragma once
// The drive box's rules: the volume it shows follows the folder list, and
// choosing another volume opens that volume's root in the folder list. The
// toolkit's control lists the volumes (with their pictures and labels) and
// shows the one this says.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sveltra {

class FolderList;

class DriveList {
public:
    // The volumes' roots, in the box's order (Volumes.h).
    void SetRoots(std::vector<std::string> roots) { roots_ = std::move(roots); }
    const std::vector<std::string>& Roots() const { return roots_; }

    // Called when the box should show the entry of `root`.
    std::function<void(const std::string& root)> Shows;

    // The root shown.
    const std::string& Drive() const { return drive_; }
    // Shows `root` and, when the folder list is on another volume, opens
    // that volume's root in it. Choosing the volume shown does nothing.
    // Raises EInOutError when the root cannot be entered; the box then keeps
    // showing `root` while the folder list stays where it was.
    void SetDrive(const std::string& root);
    // Shows the volume of a folder the folder list has opened, without acting on it.
    void FollowDirectory(const std::string& folder);

    // The folder list this box moves (not owned).
    void SetFolderList(FolderList* folders) { folders_ = folders; }

private:
    std::vector<std::string> roots_;
    std::string drive_;
    FolderList* folders_ = nullptr;
};

} // namespace sveltra
