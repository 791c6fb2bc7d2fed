#include "win32/FileListBox.h"

#include "win32/CurrentFolder.h"
#include "win32/Form.h"
#include "win32/WideText.h"

#include <algorithm>

namespace sveltra::win32 {

FileListBox::FileListBox() : directory_(CurrentFolder()) {}

void FileListBox::Make()
{
    mask_ = layout_->mask[0] != L'\0' ? layout_->mask : L"*.*";
    MakeWindow(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE);
    Rescaled();
}

void FileListBox::Rescaled()
{
    if (layout_->itemHeight > 0)
        ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, form_->Scaled(layout_->itemHeight));
}

void FileListBox::SetDirectory(const std::wstring& folder)
{
    // Windows names ignore letter case: "C:\Site" and "c:\site" are one.
    if (read_ && ::CompareStringOrdinal(folder.c_str(), -1, directory_.c_str(), -1, TRUE) == CSTR_EQUAL)
        return;
    Read(folder);
}

void FileListBox::SetMask(const std::wstring& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    if (read_)
        Update();
}

void FileListBox::Update() { Read(directory_); }

void FileListBox::Read(const std::wstring& folder)
{
    // Counted as read even when it fails: a folder that cannot be entered is
    // reported once, not again by every later use of the list.
    read_ = true;
    const std::wstring entered = EnterFolder(folder);
    std::vector<ListedFile> files;
    try {
        files = ListMatchingFiles(Utf8(entered), Utf8(mask_));
    } catch (...) {
        if (entered != directory_)
            ReturnToFolder(directory_);
        throw;
    }
    directory_ = entered;
    files_ = std::move(files);
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
    for (const ListedFile& file : files_)
        ::SendMessageW(handle_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(file.name).c_str()));
    ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

int FileListBox::Count() const { return static_cast<int>(::SendMessageW(handle_, LB_GETCOUNT, 0, 0)); }

void FileListBox::SelectFirst()
{
    if (Count() > 0)
        ::SendMessageW(handle_, LB_SETCURSEL, 0, 0);
}

int FileListBox::ItemIndex() const
{
    const LRESULT selected = ::SendMessageW(handle_, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void FileListBox::SetItemIndex(int index)
{
    if (index == ItemIndex())
        return;
    ::SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::wstring FileListBox::FilePath() const
{
    const int index = ItemIndex();
    if (index < 0 || index >= static_cast<int>(files_.size()))
        return {};
    std::wstring path = directory_;
    if (!path.ends_with(L'\\'))
        path += L'\\';
    std::wstring entry = Wide(files_[static_cast<std::size_t>(index)].path);
    std::replace(entry.begin(), entry.end(), L'/', L'\\');
    return path + entry;
}

std::string FileListBox::ListedPath(int index) const
{
    return index >= 0 && index < static_cast<int>(files_.size()) ? files_[static_cast<std::size_t>(index)].path
                                                                 : std::string();
}

} // namespace sveltra::win32
