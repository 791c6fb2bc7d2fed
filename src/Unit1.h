#pragma once
// The main window: folder and file choice, the clean-up actions and the
// tool bar that runs the file commands.

#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "FileListBox.h"
#include "LineList.h"

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace Ui { class TForm1; }

namespace sveltra { struct ActionFlags; }

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the window from its definition, then runs FormCreate through the
    // error guard; Form1 is set before that.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, owned by the window.
    QGroupBox* GBox_Path;
    sveltra::DriveComboBox* DCBox;
    sveltra::DirectoryListBox* DLBox;
    sveltra::FileListBox* FLBox;
    QLabel* Lab_Path;
    QLineEdit* Edit_Path;
    QLineEdit* Edit_Mask;
    QLabel* Lab_Count;
    QGroupBox* GBox_Opt;
    QCheckBox* CBox_Probels;
    QCheckBox* CBox_Probels2;
    QCheckBox* CBox_Comments;
    QCheckBox* CBox_Empty;
    QCheckBox* CBox_Return;
    QGroupBox* GBox_But;
    QWidget* ToolBar1;
    QToolButton* TBut_All;
    QToolButton* TBut_One;
    QToolButton* TBut_Brauz;
    QToolButton* TBut_Text;
    QToolButton* TBut_Help;
    QToolButton* TBut_Close;
    QLabel* Lab_Sep1;
    QLabel* Lab_Sep3;
    QLabel* Lab_Sep5;
    QLabel* Lab_Sep4;
    QLabel* Lab_Sep2;

    // The batch flag: 1 while TBut_AllClick walks the list, 0 otherwise.
    int Tag = 0;
    // Reused for every file optimized; created by FormCreate.
    std::unique_ptr<sveltra::LineList> WorkList;

    // The handlers. Each may raise a platform error; whoever calls one from
    // the event loop runs it through the error guard.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    sveltra::ActionFlags CheckedActions() const;
    void SetContainersEnabled(bool enabled);

    Ui::TForm1* ui;
};

extern TForm1* Form1;
