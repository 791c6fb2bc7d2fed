/*
 * Owner-drawn list box over the FolderList model. The model's RowsChanged refills the box, and its
 * Opened is passed on to OnChange. An entry stores only its row number, so DrawItem reads the row
 * from the model to paint its indent, shell folder picture and path. Double-click and Enter both
 * open the highlighted row through SetDirectory; Enter is caught by a subclass so the dialog keys
 * never see it.
 */
#include "win32/DirectoryListBox.h"

#include "win32/Boxes.h"
#include "win32/Form.h"
#include "win32/WideText.h"

#include <shellapi.h>


namespace sveltra::win32 {

namespace {

// The shell's small folder picture, open or closed, in its own image list.
int FolderPicture(bool open, HIMAGELIST& pictures)
{
    SHFILEINFOW info{};
    // With SHGFI_USEFILEATTRIBUTES the shell answers for the directory attribute alone, so no
    // folder named "folder" need exist; it returns the system image list and the picture's index
    // in it.
    UINT flags = SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    if (open)
        flags |= SHGFI_OPENICON;
    pictures = reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info, flags));
    return info.iIcon;
}

} // namespace

DirectoryListBox::DirectoryListBox()
{
    // The model calls this whenever its rows change, and the box is filled again from them.
    model_.RowsChanged = [this] { ShowRows(); };
    model_.Opened = [this] {
        if (OnChange)
            OnChange();
    };
}

void DirectoryListBox::Make()
{
    MakeWindow(L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | WS_VSCROLL, WS_EX_CLIENTEDGE);
    ::SetWindowSubclass(handle_, KeySubclass, 1, reinterpret_cast<DWORD_PTR>(this));
    ShowRows();
}

void DirectoryListBox::Rescaled()
{
    ::SendMessageW(handle_, LB_SETITEMHEIGHT, 0, form_->Scaled(layout_->itemHeight));
}

void DirectoryListBox::ShowRows()
{
    // Rows may change before Make has made the window; Make calls ShowRows once it has.
    if (!handle_)
        return;
    const FolderRows& rows = model_.Rows();
    ::SendMessageW(handle_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(handle_, LB_RESETCONTENT, 0, 0);
    // Owner-drawn: an entry is the row's number, drawn from the rows.
    for (std::size_t i = 0; i < rows.rows.size(); ++i)
        ::SendMessageW(handle_, LB_ADDSTRING, 0, static_cast<LPARAM>(i));
    // A negative current row leaves nothing selected.
    if (rows.current >= 0)
        ::SendMessageW(handle_, LB_SETCURSEL, static_cast<WPARAM>(rows.current), 0);
    ::SendMessageW(handle_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(handle_, nullptr, TRUE);
}

void DirectoryListBox::OpenHighlighted()
{
    const LRESULT index = ::SendMessageW(handle_, LB_GETCURSEL, 0, 0);
    const std::vector<FolderRow>& rows = model_.Rows().rows;
    // LB_ERR when nothing is highlighted; the index is also checked against the model's present
    // rows.
    if (index != LB_ERR && static_cast<std::size_t>(index) < rows.size())
        model_.SetDirectory(std::string(rows[static_cast<std::size_t>(index)].path));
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
        // Here lParam is the message being asked about, when there is one.
        const MSG* key = reinterpret_cast<const MSG*>(lParam);
        // Asking for all keys keeps the dialog manager from taking Enter for the default button,
        // while the list box's own codes are kept by or-ing them in.
        if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return DLGC_WANTALLKEYS | ::DefSubclassProc(window, message, wParam, lParam);
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        // A subclass procedure is not reached through the form's error guard, so opening is
        // guarded here.
        RunGuarded([self] { reinterpret_cast<DirectoryListBox*>(self)->OpenHighlighted(); });
        return 0;
    }
    // The character Enter produces is swallowed as well, so it reaches nothing after the key.
    if (message == WM_CHAR && wParam == L'\r')
        return 0;
    return ::DefSubclassProc(window, message, wParam, lParam);
}

bool DirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item)
{
    const std::vector<FolderRow>& rows = model_.Rows().rows;
    // The item id is -1 when an empty list is drawn for its focus; nothing is painted, but the
    // item counts as drawn.
    if (item.itemID == static_cast<UINT>(-1) || item.itemID >= rows.size())
        return true;
    const FolderRow& row = rows[item.itemID];
    const std::wstring shown = ShownPath(row.text);
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    ::FillRect(item.hDC, &item.rcItem, selected ? ::GetSysColorBrush(COLOR_HIGHLIGHT) : Colour(item.hDC));
    HIMAGELIST pictures = nullptr;
    const int picture = FolderPicture(row.open, pictures);
    // Example where Scaled returns its argument: a row at level 2 gets an indent of 8 × 2 + 2 = 18
    // pixels, and its text starts at 18 + 16 + 3 = 37.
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
    // A selected row's text is drawn in the highlight text colour over the highlight fill.
    if (selected)
        ::SetTextColor(item.hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS)
        ::DrawFocusRect(item.hDC, &item.rcItem);
    return true;
}

} // namespace sveltra::win32
