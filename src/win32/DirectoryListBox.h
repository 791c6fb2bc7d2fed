#pragma once
// The folder list: the rows the window logic gives for the current folder
// (window/FolderRows.h), drawn with the shell's open and closed folder
// pictures, the current folder highlighted. A double click or Enter opens
// the highlighted entry.

#include "win32/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace sveltra::win32 {

class DriveComboBox;
class FileListBox;

class DirectoryListBox : public Control {
public:
    // Starts at the process's current folder.
    DirectoryListBox();

    const std::wstring& Directory() const { return directory_; }
    // Opens `folder`: makes it current, takes it as the system reports it,
    // hands it to the file list, rebuilds the entries, then runs OnChange.
    // Opening the folder already shown does nothing. Raises EInOutError when
    // the folder cannot be entered or read; everything then stays as it was.
    void SetDirectory(const std::wstring& folder);

    // The controls that follow this one (not owned).
    void SetFileList(FileListBox* fileList) { fileList_ = fileList; }
    void SetDriveBox(DriveComboBox* driveBox) { driveBox_ = driveBox; }

    // A folder has been opened and the file list has followed it.
    std::function<void()> OnChange;

protected:
    void Make() override;
    void Rescaled() override;
    void Command(int code, int item) override;
    bool DrawItem(const DRAWITEMSTRUCT& item) override;

private:
    struct Row {
        std::wstring text;
        std::wstring path;
        int level;
        bool open;
    };
    static LRESULT CALLBACK KeySubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
    void OpenHighlighted();
    void Rebuild();

    std::wstring directory_;
    std::vector<Row> rows_;
    FileListBox* fileList_ = nullptr;
    DriveComboBox* driveBox_ = nullptr;
};

} // namespace sveltra::win32
