#include "qt/Unit3.h"

#include "qt/BusyCursor.h"
#include "qt/Desktop.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "qt/PlainTextView.h"
#include "qt/ToolRowLayout.h"
#include "qt/WindowShow.h"
#include "ui_Unit3.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>
#include <string>

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent), ui(new Ui::TForm3)
{
    Form3 = this;
    ui->setupUi(this);
    // Closing only hides this window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    // The tool bar's items stand side by side; a label as wide as its text
    // pushes the ones after it along, however narrow the window.
    auto* row = new sveltra::ToolRowLayout(ui->ToolBar1);
    row->setContentsMargins(0, 1, 0, 1);
    for (QWidget* item : {static_cast<QWidget*>(ui->TBut_Prev), static_cast<QWidget*>(ui->TBut_Next),
                          static_cast<QWidget*>(ui->TBut_Sep1), static_cast<QWidget*>(ui->TBut_Wrap),
                          static_cast<QWidget*>(ui->TBut_Sep2), static_cast<QWidget*>(ui->TBut_Close),
                          static_cast<QWidget*>(ui->Lab_Sep), static_cast<QWidget*>(ui->Lab_Size),
                          static_cast<QWidget*>(ui->Lab_SCount)})
        row->addWidget(item);

    // Read-only, the text area claims none of the viewer's keys for itself, so
    // Ctrl+Left and the others reach these short-cuts before it.
    connect(ui->N_Prev, &QAction::triggered, this, sveltra::guardedSlot(this, &TForm3::N_PrevClick));
    connect(ui->N_Next, &QAction::triggered, this, sveltra::guardedSlot(this, &TForm3::N_NextClick));
    connect(ui->N_Wrap, &QAction::triggered, this, sveltra::guardedSlot(this, &TForm3::N_WrapClick));
    connect(ui->N_Close, &QAction::triggered, this, sveltra::guardedSlot(this, &TForm3::N_CloseClick));
    connect(ui->N_Copy, &QAction::triggered, this, sveltra::guardedSlot(this, &TForm3::N_CopyClick));
    connect(ui->TBut_Prev, &QToolButton::clicked, this, sveltra::guardedSlot(this, &TForm3::N_PrevClick));
    connect(ui->TBut_Next, &QToolButton::clicked, this, sveltra::guardedSlot(this, &TForm3::N_NextClick));
    connect(ui->TBut_Wrap, &QToolButton::clicked, this, sveltra::guardedSlot(this, &TForm3::N_WrapClick));
    connect(ui->TBut_Close, &QToolButton::clicked, this, sveltra::guardedSlot(this, &TForm3::N_CloseClick));
    // A large text's wrapped lines are counted while the window goes on
    // taking input; the count shows once it is known.
    connect(ui->REdit, &sveltra::PlainTextView::displayLinesCounted, this, [this] {
        if (WrapOn())
            logic_.ShowLineCount();
    });
}

TForm3::~TForm3() { delete ui; }

void TForm3::ShowFile(const QString& path) { ShowFile(QFile::encodeName(path)); }

void TForm3::ShowFile(const QByteArray& path) { logic_.ShowFile(path.toStdString()); }

void TForm3::N_PrevClick() { logic_.N_PrevClick(); }

void TForm3::N_NextClick() { logic_.N_NextClick(); }

void TForm3::N_WrapClick() { logic_.N_WrapClick(); }

void TForm3::N_CloseClick() { logic_.N_CloseClick(); }

void TForm3::N_CopyClick() { logic_.N_CopyClick(); }

void TForm3::FormResize() { logic_.FormResize(); }

void TForm3::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sveltra::runGuarded(this, [this] { FormResize(); });
}

// ---- What the window logic asks of this window ----

std::string TForm3::ReadableName(const std::string& path) const { return sveltra::ReadableName(path).toStdString(); }

void TForm3::SetTitle(const std::string& title)
{
    // Qt reads "[*]" in a title as the modified-document mark and drops it;
    // doubled, it stands for itself, as a file name needs.
    setWindowTitle(QString::fromStdString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void TForm3::SetBusy(bool busy)
{
    if (busy)
        busy_.emplace();
    else
        busy_.reset();
}

void TForm3::SetText(std::u16string text) { ui->REdit->setPlainText(std::move(text)); }

bool TForm3::WrapOn() const { return ui->REdit->wordWrap(); }

void TForm3::SetWrap(bool wrap)
{
    ui->REdit->setWordWrap(wrap);
    // The button toggles itself when clicked; its look follows the wrap flag
    // alone, whichever way the command came.
    ui->TBut_Wrap->setChecked(wrap);
}

bool TForm3::DisplayLinesKnown() { return ui->REdit->displayLinesKnown(); }

long long TForm3::DisplayLineCount() { return ui->REdit->displayLineCount(); }

bool TForm3::LastLineEmpty() const { return ui->REdit->lineText(ui->REdit->lineCount() - 1).isEmpty(); }

std::u16string TForm3::SelectedText() const { return ui->REdit->selectedText().toStdU16String(); }

void TForm3::ShowSize(const std::string& text) { ui->Lab_Size->setText(QString::fromStdString(text)); }

void TForm3::ShowLineCount(const std::string& text) { ui->Lab_SCount->setText(QString::fromStdString(text)); }

bool TForm3::Shown() const { return isVisible(); }

void TForm3::ShowWindow() { sveltra::ShowWindow(this); }

void TForm3::HideWindow() { hide(); }

void TForm3::CopyToClipboard(const std::u16string& text)
{
    sveltra::desktop().setClipboardText(QString::fromStdU16String(text));
}

void TForm3::AskForNeighbour(int step) { emit NeighbourFileRequested(step); }
