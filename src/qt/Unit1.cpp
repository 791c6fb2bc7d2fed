#include "qt/Unit1.h"

#include "ui_Unit1.h"

#include "optimizer/ActionFlags.h"
#include "optimizer/TextRules.h"
#include "qt/Desktop.h"
#include "qt/DirectoryListBox.h"
#include "qt/DriveComboBox.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPalette>
#include <QUrl>

#include <string>

TForm1* Form1 = nullptr;

namespace {

// The address of a local file for the desktop, built from the path's bytes
// so that a name that is not valid UTF-8 still reaches the browser intact.
QUrl LocalFileUrl(const QByteArray& path)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"), QUrl::StrictMode);
}

// Controls marked "parentColor" in the window definition take the colour of
// the window behind them instead of the usual white of a text field.
void ApplyParentColour(QWidget* window)
{
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (!control->property("parentColor").toBool())
            continue;
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, control->parentWidget()->palette().color(QPalette::Window));
        control->setPalette(palette);
    }
}

// The logic's texts are UTF-8; paths in them are the file system's bytes.
QString Shown(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

constexpr QChar Escape(27);

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(new Ui::TForm1)
{
    Form1 = this;
    ui->setupUi(this);

    // Fixed size, with system menu, minimize and close but no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ApplyParentColour(this);

    ui->DCBox->SetDirList(ui->DLBox);
    ui->DLBox->SetFileList(ui->FLBox);

    using sveltra::guardedSlot;
    connect(ui->DLBox, &sveltra::DirectoryListBox::Change, this, guardedSlot(this, &TForm1::DLBoxChange));
    connect(ui->Edit_Mask, &QLineEdit::textChanged, this, guardedSlot(this, &TForm1::Edit_MaskChange));
    // clicked, unlike toggled, comes only from the user's mouse or space bar.
    connect(ui->CBox_Probels, &QCheckBox::clicked, this, guardedSlot(this, &TForm1::CBox_ProbelsClick));
    connect(ui->TBut_All, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_AllClick));
    connect(ui->TBut_One, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_OneClick));
    connect(ui->TBut_Brauz, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_BrauzClick));
    connect(ui->TBut_Text, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_TextClick));
    connect(ui->TBut_Help, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_HelpClick));
    connect(ui->TBut_Close, &QToolButton::clicked, this, guardedSlot(this, &TForm1::TBut_CloseClick));

    // Typed characters reach FormKeyPress before the focused control.
    qApp->installEventFilter(this);

    sveltra::runGuarded(this, [this] { FormCreate(); });
}

TForm1::~TForm1() { delete ui; }

void TForm1::FormCreate() { logic_.FormCreate(); }

void TForm1::DLBoxChange() { logic_.DLBoxChange(); }

void TForm1::Edit_MaskChange() { ui->FLBox->SetMask(ui->Edit_Mask->text()); }

void TForm1::TBut_AllClick() { logic_.TBut_AllClick(); }

std::string TForm1::ReplStr(std::string_view text, std::string_view pattern,
                            std::string_view replacement)
{
    return sveltra::ReplStr(text, pattern, replacement);
}

void TForm1::TBut_OneClick() { logic_.TBut_OneClick(); }

void TForm1::TBut_BrauzClick() { logic_.TBut_BrauzClick(); }

void TForm1::TBut_TextClick() { logic_.TBut_TextClick(); }

void TForm1::TBut_HelpClick() { logic_.TBut_HelpClick(); }

void TForm1::TBut_CloseClick() { logic_.TBut_CloseClick(); }

void TForm1::FormKeyPress(QChar& Key)
{
    if (logic_.FormKeyPress(Key.unicode()))
        Key = QChar();
}

void TForm1::CBox_ProbelsClick() { logic_.CBox_ProbelsClick(); }

void TForm1::ShowNeighbourFile(int step) { logic_.ShowNeighbourFile(step); }

void TForm1::SetViewer(std::function<void(const QByteArray& path)> viewFile) { viewFile_ = std::move(viewFile); }

void TForm1::SetHelp(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Seen before the focused control gets the key. A key the control ignores
    // travels on to its parents and passes here again; that is harmless, as
    // only Escape does anything and it is consumed at its first delivery.
    if (!event->isAccepted() || static_cast<QWidget*>(watched)->window() != this)
        return false;
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    QChar key = keyEvent->key() == Qt::Key_Escape ? Escape
                : keyEvent->text().isEmpty()     ? QChar()
                                                 : keyEvent->text().front();
    if (key.isNull())
        return false;
    sveltra::runGuarded(this, [this, &key] { FormKeyPress(key); });
    return key.isNull();
}

// ---- What the window logic asks of this window ----

int TForm1::FileCount() const { return ui->FLBox->Count(); }

int TForm1::SelectedFile() const { return ui->FLBox->ItemIndex(); }

void TForm1::SelectFile(int index) { ui->FLBox->SetItemIndex(index); }

std::string TForm1::SelectedPath() const { return ui->FLBox->FilePath().toStdString(); }

std::string TForm1::ListedFolder() const { return QFile::encodeName(ui->FLBox->Directory()).toStdString(); }

std::string TForm1::ListedPath(int index) const { return ui->FLBox->ListedPath(index).toStdString(); }

void TForm1::ReadFileList() { ui->FLBox->Update(); }

std::string TForm1::FolderShown() const { return QFile::encodeName(ui->DLBox->Directory()).toStdString(); }

void TForm1::ShowPath(const std::string& path) { ui->Edit_Path->setText(Shown(path)); }

void TForm1::ShowCount(const std::string& text) { ui->Lab_Count->setText(Shown(text)); }

sveltra::ActionFlags TForm1::CheckedActions() const
{
    sveltra::ActionFlags flags;
    flags.Probels = ui->CBox_Probels->isChecked();
    flags.Probels2 = ui->CBox_Probels2->isChecked();
    flags.Comments = ui->CBox_Comments->isChecked();
    flags.Empty = ui->CBox_Empty->isChecked();
    flags.Return = ui->CBox_Return->isChecked();
    return flags;
}

bool TForm1::SpacesChecked() const { return ui->CBox_Probels->isChecked(); }

void TForm1::EnableSecondSpaces(bool enabled)
{
    ui->CBox_Probels2->setEnabled(enabled);
    if (!enabled)
        ui->CBox_Probels2->setChecked(false);
}

void TForm1::SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QWidget* container : {static_cast<QWidget*>(ui->GBox_But), static_cast<QWidget*>(ui->GBox_Path),
                               static_cast<QWidget*>(ui->GBox_Opt), ui->ToolBar1})
        container->setEnabled(!busy);
    if (!busy)
        QApplication::restoreOverrideCursor();
}

void TForm1::ShowMessage(const std::string& text) { sveltra::desktop().messageBox(this, Shown(text)); }

void TForm1::Beep() { sveltra::desktop().beep(); }

void TForm1::OpenInBrowser(const std::string& path)
{
    sveltra::desktop().openUrl(LocalFileUrl(QByteArray::fromStdString(path)));
}

void TForm1::ViewFile(const std::string& path)
{
    if (viewFile_)
        viewFile_(QByteArray::fromStdString(path));
}

void TForm1::ShowHelp()
{
    if (showHelp_)
        showHelp_();
}

void TForm1::CloseWindow() { close(); }
