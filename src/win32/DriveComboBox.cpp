/*
 * Fills a ComboBoxEx with the system's drive roots, sorted by SortVolumeRoots, each with its
 * DriveText and the shell's small icon. The box's entries and the model's Roots() are filled in
 * the same order, so a list index and a root index match: Show turns a root into an index, Command
 * turns an index back into a root for SetDrive. Make ends by having the model follow the process's
 * current folder.
 */
#include "win32/DriveComboBox.h"

#include "win32/Form.h"
#include "win32/WideText.h"
#include "window/CurrentFolder.h"
#include "window/Volumes.h"

#include <shellapi.h>
#include <winnetwk.h>

#include <algorithm>

namespace sveltra::win32 {

namespace {

// The drive's name with its volume label or network share (the window
// logic's VolumeText). Removable drives and disc drives are not asked: an
// empty one answers slowly.
std::wstring DriveText(const std::wstring& root)
{
    // The drive's name is the root's first two characters, "C:" of "C:\".
    const std::wstring name = root.substr(0, 2);
    wchar_t found[MAX_PATH + 1] = {};
    switch (::GetDriveTypeW(root.c_str())) {
    case DRIVE_FIXED:
    case DRIVE_RAMDISK:
        // A failed call leaves no label, so only the name shows.
        if (!::GetVolumeInformationW(root.c_str(), found, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0))
            found[0] = L'\0';
        break;
    case DRIVE_REMOTE: {
        DWORD length = MAX_PATH;
        // The share is asked for by the name without its backslash; on failure there is no share
        // text.
        if (::WNetGetConnectionW(name.c_str(), found, &length) != NO_ERROR)
            found[0] = L'\0';
        break;
    }
    default:
        break;
    }
    return Wide(VolumeText(Utf8(name), Utf8(found)));
}

} // namespace

DriveComboBox::DriveComboBox()
{
    model_.Shows = [this](const std::string& root) { Show(root); };
}

void DriveComboBox::Make()
{
    MakeWindow(WC_COMBOBOXEXW, CBS_DROPDOWNLIST | WS_VSCROLL);

    // With size zero the call returns the length needed, final zero included; the second call
    // fills the buffer and returns the length without that last zero, which the resize drops.
    std::wstring listed(::GetLogicalDriveStringsW(0, nullptr), L'\0');
    listed.resize(::GetLogicalDriveStringsW(static_cast<DWORD>(listed.size()), listed.data()));
    std::vector<std::string> roots;
    // Roots are separated by zeros and the list ends in an empty one, as in "C:\", "D:\", "".
    for (const wchar_t* root = listed.c_str(); *root; root += std::wcslen(root) + 1)
        roots.push_back(LayerPath(root));
    SortVolumeRoots(roots);
    // Every call answers with the system image list, so the last handle is set on the box once,
    // after the loop.
    HIMAGELIST pictures = nullptr;
    for (const std::string& root : roots) {
        const std::wstring shown = ShownPath(root);
        std::wstring text = DriveText(shown);
        SHFILEINFOW info{};
        pictures = reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfoW(shown.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        // -1 appends, keeping the entries in the order of the roots.
        item.iItem = -1;
        item.pszText = text.data();
        item.iImage = item.iSelectedImage = info.iIcon;
        ::SendMessageW(handle_, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    if (pictures)
        ::SendMessageW(handle_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pictures));
    model_.SetRoots(std::move(roots));
    // Sets the drop-down height and the field height, which depend on the form's scale.
    Rescaled();
    model_.FollowDirectory(CurrentFolderPath());
}

void DriveComboBox::Rescaled()
{
    // The height of a combo box's window includes its drop-down list; the
    // closed box's height is the selection field's plus its frame.
    const LayoutRect place = form_->PlaceOf(*layout_);
    ::MoveWindow(handle_, place.x, place.y, place.width, form_->Scaled(200), TRUE);
    ::SendMessageW(handle_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), place.height - form_->Scaled(6));
}

void DriveComboBox::Show(const std::string& root)
{
    const std::vector<std::string>& roots = model_.Roots();
    const auto found = std::find(roots.begin(), roots.end(), root);
    // A root not in the list leaves the selection as it was.
    if (found != roots.end())
        ::SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(found - roots.begin()), 0);
}

void DriveComboBox::Command(int code, int)
{
    if (code != CBN_SELCHANGE)
        return;
    const LRESULT index = ::SendMessageW(handle_, CB_GETCURSEL, 0, 0);
    // CB_ERR when nothing is chosen; the index is also checked against the model's roots before it
    // is used.
    if (index != CB_ERR && static_cast<std::size_t>(index) < model_.Roots().size())
        model_.SetDrive(model_.Roots()[static_cast<std::size_t>(index)]);
}

} // namespace sveltra::win32
