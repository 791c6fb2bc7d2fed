/*
 * A plain list box showing its model's entries by name. The model's Changed refills the box, and
 * the selected index is the entry index FilePath hands to EntryPath, since entries are added in
 * the model's order. The layout's mask goes to the model when the window is made.
 */
#include "win32/FileListBox.h"

#include "win32/Form.h"
#include "win32/WideText.h"

namespace sveltra::win32 {

FileListBox::FileListBox()
{
    model_.Changed = [this] { ShowEntries(); };
}

void FileListBox::Make()
{
    MakeWindow(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL, WS_EX_CLIENTEDGE);
    Rescaled();
    // Before the first read, which FormCreate asks for.
    if (layout_->mask[0] != L'\0')
        model_.SetMask(Utf8(layout_->mask));
}

void FileListBox::Rescaled()
{
    // Only a positive layout height replaces the system's item height.
    if (layout_->itemHeight > 0)
        ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, form_->Scaled(layout_->itemHeight));
}

void FileListBox::ShowEntries()
{
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
    for (const ListedFile& file : model_.Entries())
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
    // -1 when nothing is selected, which FilePath passes on to EntryPath as it is.
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

void FileListBox::SetItemIndex(int index)
{
    // The same index again sends nothing.
    if (index != ItemIndex())
        ::SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string FileListBox::FilePath() const { return model_.EntryPath(ItemIndex()); }

} // namespace sveltra::win32
