#include "win32/DriveComboBox.h"

#include "win32/CurrentFolder.h"
#include "win32/DirectoryListBox.h"
#include "win32/Form.h"
#include "window/Volumes.h"

#include <shellapi.h>
#include <winnetwk.h>

#include <algorithm>

namespace sveltra::win32 {

namespace {

// "C:  [LABEL]", "Z:  [\\server\share]", or the bare name. Removable
// drives and disc drives are not asked: an empty one answers slowly, or
// with a box of its own.
std::wstring DriveText(const std::wstring& root)
{
    const std::wstring name = root.substr(0, 2);
    wchar_t found[MAX_PATH + 1] = {};
    switch (::GetDriveTypeW(root.c_str())) {
    case DRIVE_FIXED:
    case DRIVE_RAMDISK:
        if (::GetVolumeInformationW(root.c_str(), found, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) &&
            found[0] != L'\0')
            return name + L"  [" + found + L"]";
        break;
    case DRIVE_REMOTE: {
        DWORD length = MAX_PATH;
        if (::WNetGetConnectionW(name.c_str(), found, &length) == NO_ERROR)
            return name + L"  [" + found + L"]";
        break;
    }
    default:
        break;
    }
    return name;
}


} // namespace

void DriveComboBox::Make()
{
    // The height of a combo box's window includes its drop-down list.
    const LayoutRect place = form_->PlaceOf(*layout_);
    MakeWindow(WC_COMBOBOXEXW, CBS_DROPDOWNLIST | WS_VSCROLL);
    ::MoveWindow(handle_, place.x, place.y, place.width, form_->Scaled(200), FALSE);

    std::wstring roots(::GetLogicalDriveStringsW(0, nullptr), L'\0');
    roots.resize(::GetLogicalDriveStringsW(static_cast<DWORD>(roots.size()), roots.data()));
    HIMAGELIST pictures = nullptr;
    for (const wchar_t* root = roots.c_str(); *root; root += std::wcslen(root) + 1) {
        Drive drive{root, DriveText(root)};
        SHFILEINFOW info{};
        pictures = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoW(root, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = static_cast<INT_PTR>(drives_.size());
        item.pszText = drive.text.data();
        item.iImage = item.iSelectedImage = info.iIcon;
        ::SendMessageW(handle_, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        drives_.push_back(std::move(drive));
    }
    if (pictures)
        ::SendMessageW(handle_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pictures));
    Rescaled();
    FollowDirectory(CurrentFolder());
}

void DriveComboBox::Rescaled()
{
    const LayoutRect place = form_->PlaceOf(*layout_);
    ::MoveWindow(handle_, place.x, place.y, place.width, form_->Scaled(200), TRUE);
    // The closed box's height is the selection field's plus its frame.
    ::SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), place.height - form_->Scaled(6));
}

std::size_t DriveComboBox::DriveOf(const std::wstring& folder) const
{
    // The window logic's rule, in the file layer's paths.
    std::vector<std::string> roots;
    for (const Drive& drive : drives_)
        roots.push_back(LayerPath(drive.root));
    const std::string root = VolumeOf(LayerPath(folder), roots);
    return static_cast<std::size_t>(std::find(roots.begin(), roots.end(), root) - roots.begin());
}

void DriveComboBox::FollowDirectory(const std::wstring& folder)
{
    const std::size_t index = DriveOf(folder);
    if (index < drives_.size())
        Show(index);
}

void DriveComboBox::Show(std::size_t index)
{
    shown_ = index;
    ::SendMessageW(handle_, CB_SETCURSEL, index, 0);
}

void DriveComboBox::Command(int code, int)
{
    if (code != CBN_SELCHANGE)
        return;
    const LRESULT index = ::SendMessageW(handle_, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR)
        ChooseDrive(static_cast<std::size_t>(index));
}

void DriveComboBox::ChooseDrive(std::size_t index)
{
    if (index == shown_ || index >= drives_.size())
        return;
    // The drive shows as chosen even when it cannot be entered.
    shown_ = index;
    if (!dirList_ || DriveOf(dirList_->Directory()) == index)
        return;
    // The bare drive name: the system goes to the folder it keeps current there.
    dirList_->SetDirectory(EnterFolder(drives_[index].root.substr(0, 2)));
}

} // namespace sveltra::win32
