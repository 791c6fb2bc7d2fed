#pragma once
// The main window: folder and file choice, the clean-up actions and the
// tool bar that runs the file commands.

#include "optimizer/LineList.h"
#include "window/MainWindow.h"
#include "window/MainWindowView.h"

#include <QByteArray>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Ui { class TForm1; }

class TForm1 : public QWidget, private sveltra::MainWindowView {
    Q_OBJECT
    // First, so that Tag and WorkList below refer to it once it is made.
    sveltra::MainWindow logic_{*this};

public:
    // Builds the window from its definition, then runs FormCreate through the
    // error guard; Form1 is set before that.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The batch flag: 1 while TBut_AllClick walks the list, 0 otherwise.
    int& Tag = logic_.Tag;
    // Reused for every file optimized; created by FormCreate.
    std::unique_ptr<sveltra::LineList>& WorkList = logic_.WorkList;

    // The handlers, forwarded to the window logic (window/MainWindow.h).
    // Each may raise a platform error; whoever calls one from the event loop
    // runs it through the error guard.
    void FormCreate();
    void DLBoxChange();
    void Edit_MaskChange();
    void TBut_AllClick();
    static std::string ReplStr(std::string_view text, std::string_view pattern,
                               std::string_view replacement);
    void TBut_OneClick();
    void TBut_BrauzClick();
    void TBut_TextClick();
    void TBut_HelpClick();
    void TBut_CloseClick();
    // Sees every character typed in the window before its focused control;
    // setting `Key` to 0 keeps it from the control.
    void FormKeyPress(QChar& Key);
    void CBox_ProbelsClick();

    // The viewer's answer to "previous" (-1) and "next" (+1): moves the file
    // list's selection that many entries and runs TBut_TextClick, or beeps
    // when that would leave the list.
    void ShowNeighbourFile(int step);

    // The other windows, as the code that makes the windows connects them:
    // TBut_TextClick hands a file to `viewFile`, TBut_HelpClick calls
    // `showHelp`. Plain calls rather than signals, so that an error of the
    // viewer ends the command that asked for it and shows in that command's
    // error box.
    void SetViewer(std::function<void(const QByteArray& path)> viewFile);
    void SetHelp(std::function<void()> showHelp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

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

    Ui::TForm1* ui;
    std::function<void(const QByteArray& path)> viewFile_;
    std::function<void()> showHelp_;
};

extern TForm1* Form1;
