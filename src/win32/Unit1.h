#pragma once
// The main window: folder and file choice, the clean-up actions and the
// tool bar that runs the file commands.

#include "optimizer/LineList.h"
#include "window/MainWindow.h"
#include "window/MainWindowView.h"
#include "win32/DirectoryListBox.h"
#include "win32/DriveComboBox.h"
#include "win32/FileListBox.h"
#include "win32/Form.h"
#include "win32/SimpleControls.h"
#include "win32/ToolBar.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TForm1 : public sveltra::win32::Form, private sveltra::MainWindowView {
    // First, so that Tag and WorkList below refer to it once it is made.
    sveltra::MainWindow logic_{*this};

public:
    // Registers the controls; Create makes the window and runs FormCreate
    // through the error guard. Form1 is set here.
    TForm1();
    ~TForm1() override;

    sveltra::win32::GroupBox GBox_Path;
    sveltra::win32::DriveComboBox DCBox;
    sveltra::win32::DirectoryListBox DLBox;
    sveltra::win32::FileListBox FLBox;
    sveltra::win32::Label Lab_Path;
    sveltra::win32::Edit Edit_Path;
    sveltra::win32::Edit Edit_Mask;
    sveltra::win32::Label Lab_Count;
    sveltra::win32::GroupBox GBox_Opt;
    sveltra::win32::CheckBox CBox_Probels;
    sveltra::win32::CheckBox CBox_Probels2;
    sveltra::win32::CheckBox CBox_Comments;
    sveltra::win32::CheckBox CBox_Empty;
    sveltra::win32::CheckBox CBox_Return;
    sveltra::win32::GroupBox GBox_But;
    sveltra::win32::ToolBar ToolBar1;

    // The batch flag: 1 while TBut_AllClick walks the list, 0 otherwise.
    int& Tag = logic_.Tag;
    // Reused for every file optimized; created by FormCreate.
    std::unique_ptr<sveltra::LineList>& WorkList = logic_.WorkList;

    // The handlers, forwarded to the window logic (window/MainWindow.h).
    // Each may raise a platform error; whoever calls one from the message
    // loop runs it through the error guard.
    void FormCreate();
    void DLBoxChange();
    void Edit_MaskChange();
    void TBut_AllClick();
    static std::string ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement);
    void TBut_OneClick();
    void TBut_BrauzClick();
    void TBut_TextClick();
    void TBut_HelpClick();
    void TBut_CloseClick();
    // Sees every character typed in the window before its focused control;
    // setting `Key` to 0 keeps it from the control.
    void FormKeyPress(wchar_t& Key);
    void CBox_ProbelsClick();

    // The viewer's answer to "previous" (-1) and "next" (+1): moves the file
    // list's selection that many entries and runs TBut_TextClick, or beeps
    // when that would leave the list.
    void ShowNeighbourFile(int step);

    // The other windows, as start-up connects them: TBut_TextClick hands a
    // file to `viewFile`, TBut_HelpClick calls `showHelp`. Plain calls, so
    // that an error of the viewer ends the command that asked for it.
    void SetViewer(std::function<void(const std::wstring& path)> viewFile);
    void SetHelp(std::function<void()> showHelp);

    bool PreviewKeyDown(WPARAM key) override;

protected:
    void Created() override;
    // Closing the main window ends the program.
    void Closing() override;

private:
    // What the window logic asks of this window.
    int FileCount() const override;
    int SelectedFile() const override;
    void SelectFile(int index) override;
    std::string SelectedPath() const override;
    std::string ListedFolder() const override;
    std::string ListedPath(int index) const override;
    void ReadFileList() override;
    std::string FolderShown() const override;
    void ShowPath(const std::string& path) override;
    void ShowCount(const std::string& text) override;
    sveltra::ActionFlags CheckedActions() const override;
    bool SpacesChecked() const override;
    void EnableSecondSpaces(bool enabled) override;
    void SetBusy(bool busy) override;
    void ShowMessage(const std::string& text) override;
    void Beep() override;
    void OpenInBrowser(const std::string& path) override;
    void ViewFile(const std::string& path) override;
    void ShowHelp() override;
    void CloseWindow() override;

    // While busy: each control's state before the batch, and the pointer.
    std::vector<std::pair<sveltra::win32::Control*, bool>> enabledBeforeBusy_;
    HCURSOR pointerBeforeBusy_ = nullptr;
    std::function<void(const std::wstring& path)> viewFile_;
    std::function<void()> showHelp_;
};

extern TForm1* Form1;
