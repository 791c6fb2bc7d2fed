#pragma once
// What the main window's commands ask of the window they run in: its file
// list, its check boxes, its boxes and the other windows. Each toolkit's
// TForm1 implements it; texts are UTF-8, paths the file system's bytes.

#include "optimizer/ActionFlags.h"

#include <string>

namespace sveltra {

class MainWindowView {
public:
    virtual ~MainWindowView() = default;

    // ---- The file list, as its last read left it ----
    virtual int FileCount() const = 0;
    // The selected entry; -1 when none.
    virtual int SelectedFile() const = 0;
    // Selects the entry at `index` and scrolls to it.
    virtual void SelectFile(int index) = 0;
    // The selected entry's full path; empty when nothing is selected.
    virtual std::string SelectedPath() const = 0;
    // The listed folder, and where the entry at `index` lies beneath it.
    virtual std::string ListedFolder() const = 0;
    virtual std::string ListedPath(int index) const = 0;
    // Reads the folder again; raises the platform's error when it cannot.
    virtual void ReadFileList() = 0;
    // The folder list's folder, as the path field shows it.
    virtual std::string FolderShown() const = 0;

    // ---- The window's own controls ----
    virtual void ShowPath(const std::string& path) = 0;
    virtual void ShowCount(const std::string& text) = 0;
    virtual ActionFlags CheckedActions() const = 0;
    virtual bool SpacesChecked() const = 0;
    // The second spaces box: usable or not, and cleared when it is not.
    virtual void EnableSecondSpaces(bool enabled) = 0;
    // The batch state: the containers disabled and the busy pointer shown.
    virtual void SetBusy(bool busy) = 0;

    // ---- Boxes and the desktop ----
    // The plain message box: the title as caption, no icon, one OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Beep() = 0;
    // Opens the file at `path` in the default browser.
    virtual void OpenInBrowser(const std::string& path) = 0;

    // ---- The other windows ----
    virtual void ViewFile(const std::string& path) = 0;
    virtual void ShowHelp() = 0;
    virtual void CloseWindow() = 0;
};

} // namespace sveltra
