#pragma once
// The drive box: the drives the system reports as present, in letter order,
// each with the shell's small picture of its kind and its volume label or
// the network share it is connected to. Choosing another drive moves the
// folder list there (to the folder the system keeps current on it).

#include "win32/Control.h"

#include <string>
#include <vector>

namespace sveltra::win32 {

class DirectoryListBox;

class DriveComboBox : public Control {
public:
    // The folder list that follows the chosen drive (not owned).
    void SetDirList(DirectoryListBox* dirList) { dirList_ = dirList; }
    // Shows the drive of `folder`, as the folder list reports it; runs nothing.
    void FollowDirectory(const std::wstring& folder);

protected:
    void Make() override;
    void Rescaled() override;
    void Command(int code, int item) override;

private:
    struct Drive {
        std::wstring root; // "C:\"
        std::wstring text;
    };
    void ChooseDrive(std::size_t index);
    // The drive that holds `folder`; drives_.size() when none does.
    std::size_t DriveOf(const std::wstring& folder) const;
    void Show(std::size_t index);

    std::vector<Drive> drives_;
    std::size_t shown_ = static_cast<std::size_t>(-1);
    DirectoryListBox* dirList_ = nullptr;
};

} // namespace sveltra::win32
