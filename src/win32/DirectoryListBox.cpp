#include "win32/DirectoryListBox.h"

#include "files/FolderListing.h"
#include "files/SystemFiles.h"
#include "win32/Boxes.h"
#include "win32/CurrentFolder.h"
#include "win32/DriveComboBox.h"
#include "win32/FileListBox.h"
#include "win32/Form.h"
#include "win32/WideText.h"

#include <shellapi.h>

#include <algorithm>

namespace sveltra::win32 {

namespace {

// The root of a path as the system gives it: "C:\" or "\\server\share\".
std::size_t RootLength(const std::wstring& path)
{
    if (path.starts_with(L"\\\\")) {
        const std::size_t server = path.find(L'\\', 2);
        const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return std::min<std::size_t>(3, path.size());
}

// The shell's small folder picture, open or closed, in its own image list.
int FolderPicture(bool open, HIMAGELIST& pictures)
{
    SHFILEINFOW info{};
    UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    if (open)
        flags |= SHGFI_OPENICON;
    pictures = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags));
    return info.iIcon;
}

std::vector<std::wstring> SubFolders(const std::wstring& folder)
{
    std::vector<std::string> names;
    const os::Result<os::Handle> opened = os::OpenFolder(Utf8(folder));
    if (!opened)
        return {};
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(*opened);
    if (!entries)
        return {};
    for (const os::FolderEntry& entry : *entries) {
        if (entry.hidden)
            continue;
        os::FileKind kind = entry.kind.value_or(os::FileKind::Other);
        if (!entry.kind) {
            const os::Result<os::FileInfo> info = os::StatIn(*opened, entry.name, os::Follow::No);
            kind = info ? info->kind : os::FileKind::Other;
        }
        if (kind == os::FileKind::Folder)
            names.push_back(entry.name);
    }
    // In the order the file list gives names.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
    std::vector<std::wstring> wide;
    for (const std::string& name : names)
        wide.push_back(Wide(name));
    return wide;
}

} // namespace

DirectoryListBox::DirectoryListBox() : directory_(CurrentFolder()) {}

void DirectoryListBox::Make()
{
    MakeWindow(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | WS_VSCROLL, WS_EX_CLIENTEDGE);
    ::SetWindowSubclass(handle_, KeySubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    Rebuild();
}

void DirectoryListBox::Rescaled()
{
    ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, form_->Scaled(layout_->itemHeight));
}

void DirectoryListBox::SetDirectory(const std::wstring& folder)
{
    if (::CompareStringOrdinal(folder.c_str(), -1, directory_.c_str(), -1, TRUE) == CSTR_EQUAL)
        return;
    const std::wstring entered = EnterFolder(folder);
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
    if (driveBox_)
        driveBox_->FollowDirectory(directory_);
    if (OnChange)
        OnChange();
}

void DirectoryListBox::Rebuild()
{
    rows_.clear();
    if (!directory_.empty()) {
        const std::size_t rootLength = RootLength(directory_);
        std::wstring path = directory_.substr(0, rootLength);
        rows_.push_back({path, path, 0, true});
        int level = 0;
        for (std::size_t at = rootLength; at < directory_.size();) {
            std::size_t end = directory_.find(L'\\', at);
            if (end == std::wstring::npos)
                end = directory_.size();
            if (end > at) {
                if (!path.ends_with(L'\\'))
                    path += L'\\';
                path += directory_.substr(at, end - at);
                rows_.push_back({directory_.substr(at, end - at), path, ++level, true});
            }
            at = end + 1;
        }
        const std::wstring prefix = directory_.ends_with(L'\\') ? directory_ : directory_ + L'\\';
        for (const std::wstring& name : SubFolders(directory_))
            rows_.push_back({name, prefix + name, level + 1, false});
    }
    const std::size_t current = std::count_if(rows_.begin(), rows_.end(), [](const Row& r) { return r.open; });
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ::SendMessageW(handle_, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    if (current > 0)
        ::SendMessageW(handle_, LB_SETCURSEL, current - 1, 0);
    ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

void DirectoryListBox::OpenHighlighted()
{
    const LRESULT index = ::SendMessageW(handle_, LB_GETCURSEL, 0, 0);
    if (index != LB_ERR && static_cast<std::size_t>(index) < rows_.size())
        SetDirectory(std::wstring(rows_[static_cast<std::size_t>(index)].path));
}

void DirectoryListBox::Command(int code, int)
{
    if (code == LBN_DBLCLK)
        OpenHighlighted();
}

LRESULT CALLBACK DirectoryListBox::KeySubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR self)
{
    // Enter belongs to the list (it opens the entry), not to the window.
    if (message == WM_GETDLGCODE && lParam) {
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS | ::DefSubclassProc(window, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        RunGuarded([self] { reinterpret_cast<DirectoryListBox*>(self)->OpenHighlighted(); });
        return 0;
    }
    if (message == WM_CHAR && wParam == L'\r')
        return 0;
    return ::DefSubclassProc(window, message, wParam, lParam);
}

bool DirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item)
{
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows_.size())
        return true;
    const Row& row = rows_[item.itemID];
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(item.hDC, &item.rcItem, selected ? ::GetSysColorBrush(COLOR_HIGHLIGHT) : Colour(item.hDC));
    HIMAGELIST pictures = nullptr;
    const int picture = FolderPicture(row.open, pictures);
    const int indent = form_->Scaled(8) * row.level + form_->Scaled(2);
    const int pictureSize = form_->Scaled(16);
    const int height = item.rcItem.bottom - item.rcItem.top;
    if (pictures) {
        ::ImageList_DrawEx(pictures, picture, item.hDC, item.rcItem.left + indent,
                           item.rcItem.top + (height - pictureSize) / 2, pictureSize, pictureSize, CLR_NONE,
                           CLR_NONE, ILD_TRANSPARENT);
    }
    RECT text = item.rcItem;
    text.left += indent + pictureSize + form_->Scaled(3);
    ::SetBkMode(item.hDC, TRANSPARENT);
    if (selected)
        ::SetTextColor(item.hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::DrawTextW(item.hDC, row.text.c_str(), static_cast<int>(row.text.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS)
        ::DrawFocusRect(item.hDC, &item.rcItem);
    return true;
}

} // namespace sveltra::win32
