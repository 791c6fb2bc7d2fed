#include "qt/Unit3.h"

#include "qt/BusyCursor.h"
#include "qt/Desktop.h"
#include "qt/ErrorGuard.h"
#include "files/FileAccess.h"
#include "qt/FileListBox.h"
#include "qt/PlainTextView.h"
#include "qt/SystemCharsets.h"
#include "qt/ToolRowLayout.h"
#include "viewer/ViewerText.h"
#include "window/ViewerFigures.h"
#include "qt/WindowShow.h"
#include "ui_Unit3.h"

#include <QCoreApplication>
#include <QFile>

#include <optional>
#include <string>

TForm3* Form3 = nullptr;

namespace {

// The bytes of the file the viewer shows, read whole.
std::string ReadViewedFile(const QByteArray& path)
{
    return sveltra::ReadWholeFile(path.toStdString());
}

} // namespace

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
            ShowLineCount();
    });
}

TForm3::~TForm3() { delete ui; }

void TForm3::ShowFile(const QString& path) { ShowFile(QFile::encodeName(path)); }

void TForm3::ShowFile(const QByteArray& path)
{
    // Qt reads "[*]" in a title as the modified-document mark and drops it;
    // doubled, it stands for itself, as a file name needs.
    const QString title = QString::fromStdString(sveltra::ViewerTitle(sveltra::ReadableName(path.toStdString()).toStdString()));
    setWindowTitle(QString(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    // Whichever command started the load, the busy pointer shows over both
    // windows until the figures are in place.
    const sveltra::BusyCursor busy;
    ui->REdit->clear();

    sveltra::ViewerText text = sveltra::DecodeViewerText(ReadViewedFile(path), sveltra::SystemCharsets());
    ui->REdit->setPlainText(std::move(text.characters));
    ui->Lab_Size->setText(QString::fromStdString(sveltra::SizeText(text.heldSize)));
    ShowLineCount();

    // A viewer already on screen takes the new text where it stands, even
    // behind the main window.
    if (!isVisible())
        sveltra::ShowWindow(this);
}

void TForm3::N_PrevClick() { emit NeighbourFileRequested(-1); }

void TForm3::N_NextClick() { emit NeighbourFileRequested(+1); }

void TForm3::N_WrapClick()
{
    const bool wrap = !WrapOn();
    ui->REdit->setWordWrap(wrap);
    // The button toggles itself when clicked; its look follows the wrap flag
    // alone, whichever way the command came.
    ui->TBut_Wrap->setChecked(wrap);
    ShowLineCount();
}

void TForm3::N_CloseClick() { hide(); }

void TForm3::N_CopyClick()
{
    const QString selected = ui->REdit->selectedText();
    if (!selected.isEmpty())
        sveltra::desktop().setClipboardText(selected);
}

void TForm3::FormResize()
{
    if (WrapOn())
        ShowLineCount();
}

void TForm3::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sveltra::runGuarded(this, [this] { FormResize(); });
}

bool TForm3::WrapOn() const { return ui->REdit->wordWrap(); }

qsizetype TForm3::LineCount()
{
    sveltra::PlainTextView* text = ui->REdit;
    return sveltra::CountedLines(text->displayLineCount(), text->lineText(text->lineCount() - 1).isEmpty());
}

void TForm3::ShowLineCount()
{
    std::optional<long long> lines;
    if (ui->REdit->displayLinesKnown())
        lines = LineCount();
    ui->Lab_SCount->setText(QString::fromStdString(sveltra::LineCountText(WrapOn(), lines)));
}
