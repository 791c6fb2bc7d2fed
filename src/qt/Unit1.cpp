#include "qt/Unit1.h"

#include "ui_Unit1.h"

#include "optimizer/ActionFlags.h"
#include "qt/Desktop.h"
#include "qt/DirectoryListBox.h"
#include "qt/DriveComboBox.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "optimizer/OptimizeBatch.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/OptimizeInPieces.h"
#include "files/PlatformErrors.h"
#include "files/JournalRecovery.h"
#include "optimizer/TextRules.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPalette>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <exception>
#include <string>

#include <sys/stat.h>

TForm1* Form1 = nullptr;

namespace {

// An existing file that is not a folder; an empty path names nothing.
bool FileExists(const QByteArray& path)
{
    struct stat info {};
    return !path.isEmpty() && ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// The address of a local file for the desktop, built from the path's bytes
// so that a name that is not valid UTF-8 still reaches the browser intact.
QUrl LocalFileUrl(const QByteArray& path)
{
    return QUrl::fromEncoded(QByteArrayLiteral("file://") + path.toPercentEncoding("/"), QUrl::StrictMode);
}

// Runs a batch for "optimize all": the first failure ends it, and its error is
// the one the error box shows.
class StopAtFirstError : public sveltra::BatchObserver {
public:
    void Saved(const std::string&, std::uint64_t, std::uint64_t) override {}
    void PassedOver(const std::string&) override {}
    // Gone since the list was read: passed over, as the single command would.
    void Vanished(const std::string&) override {}
    void Failed(const std::string&, std::exception_ptr error) override { error_ = std::move(error); }
    void RethrowError() const
    {
        if (error_) std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
};

// While a command that saves runs, files an interrupted rewrite left are put
// back as it meets them; what was put back (or could not be) is shown in one
// box when the command ends, before any error of its own.
class RecoveryNotesBox {
public:
    explicit RecoveryNotesBox(QWidget* parent)
        : parent_(parent), round_([this](const sveltra::RecoveryNote& note) {
              // What was passed over concerns no file of the user's.
              if (note.passedOver.empty())
                  notes_ << QFile::decodeName(sveltra::RecoveryText(note.path, note.copy).c_str());
          })
    {
    }
    RecoveryNotesBox(const RecoveryNotesBox&) = delete;
    RecoveryNotesBox& operator=(const RecoveryNotesBox&) = delete;
    ~RecoveryNotesBox()
    {
        if (notes_.isEmpty())
            return;
        try {
            sveltra::desktop().messageBox(parent_, notes_.join(QLatin1Char('\n')));
        } catch (...) {
        }
    }

private:
    QWidget* parent_;
    QStringList notes_;
    sveltra::RecoveryRound round_;
};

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

constexpr QChar Escape(27);

} // namespace

// While "optimize all" runs: the batch flag set, the containers disabled and
// the busy pointer shown. However the batch ends, the window is usable again
// afterwards, a later single-file command reports a missing selection again,
// and the list is read anew, as files may have been replaced or removed.
class TForm1::BatchRun {
public:
    explicit BatchRun(TForm1& form) : form_(form)
    {
        form_.Tag = 1;
        form_.SetContainersEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The batch went through: a list that cannot be read again is the
    // command's error.
    void Finish()
    {
        finished_ = true;
        Restore();
        form_.ui->FLBox->Update();
    }

    // The batch stopped with an error, which is the one the error box shows;
    // a folder that cannot be read now shows up at its next read.
    ~BatchRun()
    {
        if (finished_)
            return;
        Restore();
        try {
            form_.ui->FLBox->Update();
        } catch (...) {
        }
    }

private:
    void Restore()
    {
        QApplication::restoreOverrideCursor();
        form_.SetContainersEnabled(true);
        form_.Tag = 0;
    }

    TForm1& form_;
    bool finished_ = false;
};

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

void TForm1::FormCreate()
{
    // Made first, so the file commands have it even when reading the first
    // folder fails below.
    WorkList = std::make_unique<sveltra::LineList>();
    // The file list's first read. Whether or not it works, the path and the
    // count show the lists as they stand, so a failure leaves an empty list
    // counted as such.
    try {
        ui->FLBox->Update();
    } catch (...) {
        DLBoxChange();
        throw;
    }
    DLBoxChange();
    ui->FLBox->SelectFirst();
}

void TForm1::DLBoxChange()
{
    ui->Edit_Path->setText(ui->DLBox->Directory());
    ui->Lab_Count->setText(QStringLiteral("Всего ") + QString::number(ui->FLBox->Count()) +
                       QStringLiteral(" файла(ов)"));
}

void TForm1::Edit_MaskChange() { ui->FLBox->SetMask(ui->Edit_Mask->text()); }

void TForm1::TBut_AllClick()
{
    if (ui->FLBox->Count() == 0) {
        sveltra::desktop().messageBox(this, QStringLiteral("Папка не содержит файлов !"));
        return;
    }
    const sveltra::ActionFlags flags = CheckedActions();
    RecoveryNotesBox notes(this);
    BatchRun run(*this);
    StopAtFirstError observer;
    {
        sveltra::BatchOptimizer batch(
            [flags](std::string_view bytes) { return sveltra::OptimizeText(bytes, flags); },
            [flags](sveltra::PieceInput& file, const sveltra::PieceSink& sink) {
                sveltra::OptimizeTextInPieces(file, flags, sink);
            },
            observer, sveltra::BatchOptimizer::OnFailure::Stop);
        const std::string folder = QFile::encodeName(ui->FLBox->Directory()).toStdString();
        const int n = ui->FLBox->Count();
        for (int i = 0; i < n && !batch.Stopped(); ++i) {
            batch.OptimizeListed(folder, ui->FLBox->ListedPath(i).toStdString());
        }
        batch.Finish();
    }
    observer.RethrowError();
    run.Finish();
}

std::string TForm1::ReplStr(std::string_view text, std::string_view pattern,
                            std::string_view replacement)
{
    return sveltra::ReplStr(text, pattern, replacement);
}

void TForm1::TBut_OneClick()
{
    const QByteArray path = ui->FLBox->FilePath();
    RecoveryNotesBox notes(this);
    if (FileExists(path))
        sveltra::OptimizeFile(*WorkList, path.toStdString(), CheckedActions());
    else if (Tag == 0)
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для оптимизации !"));
}

void TForm1::TBut_BrauzClick()
{
    const QByteArray path = ui->FLBox->FilePath();
    if (FileExists(path))
        sveltra::desktop().openUrl(LocalFileUrl(path));
    else
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для просмотра !"));
}

void TForm1::TBut_TextClick()
{
    const QByteArray path = ui->FLBox->FilePath();
    if (!FileExists(path)) {
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для просмотра !"));
        return;
    }
    RecoveryNotesBox notes(this);
    if (viewFile_)
        viewFile_(path);
}

void TForm1::TBut_HelpClick()
{
    if (showHelp_)
        showHelp_();
}

void TForm1::TBut_CloseClick() { close(); }

void TForm1::FormKeyPress(QChar& Key)
{
    if (Key == Escape) {
        TBut_CloseClick();
        Key = QChar();
    }
}

void TForm1::CBox_ProbelsClick()
{
    if (ui->CBox_Probels->isChecked()) {
        ui->CBox_Probels2->setEnabled(true);
    } else {
        ui->CBox_Probels2->setEnabled(false);
        ui->CBox_Probels2->setChecked(false);
    }
}

void TForm1::ShowNeighbourFile(int step)
{
    const int index = ui->FLBox->ItemIndex() + step;
    if (index < 0 || index >= ui->FLBox->Count()) {
        sveltra::desktop().beep();
        return;
    }
    ui->FLBox->SetItemIndex(index);
    TBut_TextClick();
}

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

void TForm1::SetContainersEnabled(bool enabled)
{
    for (QWidget* container : {static_cast<QWidget*>(ui->GBox_But), static_cast<QWidget*>(ui->GBox_Path),
                               static_cast<QWidget*>(ui->GBox_Opt), ui->ToolBar1})
        container->setEnabled(enabled);
}
