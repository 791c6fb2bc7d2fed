#pragma once
// The folder list: draws the rows of the window logic's folder list
// (window/FolderList.h) with the shell's open and closed folder pictures,
// the current folder highlighted, and opens the row double-clicked or
// chosen with Enter.

#include "win32/Control.h"
#include "window/FolderList.h"

#include <functional>

namespace sveltra::win32 {

class DirectoryListBox : public Control {
public:
    DirectoryListBox();

    // The rules; the drive box opens a volume's root through them.
    FolderList& Model() { return model_; }
    const FolderList& Model() const { return model_; }

    // A folder has been opened and the file list has followed it.
    std::function<void()> OnChange;

protected:
    void Make() override;
    void Rescaled() override;
    void Command(int code, int item) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    static LRESULT CALLBACK KeySubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    void OpenHighlighted();
    void ShowRows();

    FolderList model_;
};

} // namespace sveltra::win32
