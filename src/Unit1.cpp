#include "Unit1.h"

#include "ui_Unit1.h"

#include "ActionFlags.h"
#include "Desktop.h"
#include "DirectoryListBox.h"
#include "DriveComboBox.h"
#include "ErrorGuard.h"
#include "FileListBox.h"
#include "OptimizeBatch.h"
#include "OptimizeFile.h"
#include "TextRules.h"
#include "Unit2.h"
#include "Unit3.h"
#include "WindowShow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPalette>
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

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(new Ui::TForm1)
{
    Form1 = this;
    ui->setupUi(this);
    GBox_Path = ui->GBox_Path;
    DCBox = ui->DCBox;
    DLBox = ui->DLBox;
    FLBox = ui->FLBox;
    Lab_Path = ui->Lab_Path;
    Edit_Path = ui->Edit_Path;
    Edit_Mask = ui->Edit_Mask;
    Lab_Count = ui->Lab_Count;
    GBox_Opt = ui->GBox_Opt;
    CBox_Probels = ui->CBox_Probels;
    CBox_Probels2 = ui->CBox_Probels2;
    CBox_Comments = ui->CBox_Comments;
    CBox_Empty = ui->CBox_Empty;
    CBox_Return = ui->CBox_Return;
    GBox_But = ui->GBox_But;
    ToolBar1 = ui->ToolBar1;
    TBut_All = ui->TBut_All;
    TBut_One = ui->TBut_One;
    TBut_Brauz = ui->TBut_Brauz;
    TBut_Text = ui->TBut_Text;
    TBut_Help = ui->TBut_Help;
    TBut_Close = ui->TBut_Close;
    Lab_Sep1 = ui->Lab_Sep1;
    Lab_Sep3 = ui->Lab_Sep3;
    Lab_Sep5 = ui->Lab_Sep5;
    Lab_Sep4 = ui->Lab_Sep4;
    Lab_Sep2 = ui->Lab_Sep2;

    // Fixed size, with system menu, minimize and close but no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ApplyParentColour(this);

    DCBox->SetDirList(DLBox);
    DLBox->SetFileList(FLBox);

    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] { sveltra::runGuarded(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(DLBox, &sveltra::DirectoryListBox::Change, this, guarded(&TForm1::DLBoxChange));
    connect(Edit_Mask, &QLineEdit::textChanged, this, guarded(&TForm1::Edit_MaskChange));
    // clicked, unlike toggled, comes only from the user's mouse or space bar.
    connect(CBox_Probels, &QCheckBox::clicked, this, guarded(&TForm1::CBox_ProbelsClick));
    connect(TBut_All, &QToolButton::clicked, this, guarded(&TForm1::TBut_AllClick));
    connect(TBut_One, &QToolButton::clicked, this, guarded(&TForm1::TBut_OneClick));
    connect(TBut_Brauz, &QToolButton::clicked, this, guarded(&TForm1::TBut_BrauzClick));
    connect(TBut_Text, &QToolButton::clicked, this, guarded(&TForm1::TBut_TextClick));
    connect(TBut_Help, &QToolButton::clicked, this, guarded(&TForm1::TBut_HelpClick));
    connect(TBut_Close, &QToolButton::clicked, this, guarded(&TForm1::TBut_CloseClick));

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
    DLBoxChange();
    FLBox->SelectFirst();
}

void TForm1::DLBoxChange()
{
    Edit_Path->setText(DLBox->Directory());
    Lab_Count->setText(QStringLiteral("Всего ") + QString::number(FLBox->Count()) +
                       QStringLiteral(" файла(ов)"));
}

void TForm1::Edit_MaskChange() { FLBox->SetMask(Edit_Mask->text()); }

void TForm1::TBut_AllClick()
{
    if (FLBox->Count() == 0) {
        sveltra::desktop().messageBox(this, QStringLiteral("Папка не содержит файлов !"));
        return;
    }
    Tag = 1;
    SetContainersEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // However the batch ends, the window is usable again afterwards and a
    // later single-file command reports a missing selection again.
    const auto finish = [this] {
        QApplication::restoreOverrideCursor();
        SetContainersEnabled(true);
        Tag = 0;
    };
    try {
        const sveltra::ActionFlags flags = CheckedActions();
        StopAtFirstError observer;
        {
            sveltra::BatchOptimizer batch(
                [flags](std::string_view bytes) { return sveltra::OptimizeText(bytes, flags); }, observer,
                sveltra::BatchOptimizer::OnFailure::Stop);
            const std::string folder = QFile::encodeName(FLBox->Directory()).toStdString();
            const int n = FLBox->Count();
            for (int i = 0; i < n && !batch.Stopped(); ++i) {
                const QByteArray path = FLBox->EntryPath(i);
                batch.OptimizeListed(folder, path.toStdString());
            }
            batch.Finish();
        }
        observer.RethrowError();
    } catch (...) {
        finish();
        // The error that stopped the batch is the one to report; a folder
        // that cannot be read now shows up at its next read.
        try {
            FLBox->Update();
        } catch (...) {
        }
        throw;
    }
    finish();
    FLBox->Update();
}

std::string TForm1::ReplStr(std::string_view text, std::string_view pattern,
                            std::string_view replacement)
{
    return sveltra::ReplStr(text, pattern, replacement);
}

void TForm1::TBut_OneClick()
{
    const QByteArray path = FLBox->FilePath();
    if (FileExists(path))
        sveltra::OptimizeFile(*WorkList, path.toStdString(), CheckedActions());
    else if (Tag == 0)
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для оптимизации !"));
}

void TForm1::TBut_BrauzClick()
{
    const QByteArray path = FLBox->FilePath();
    if (FileExists(path))
        sveltra::desktop().openUrl(LocalFileUrl(path));
    else
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для просмотра !"));
}

void TForm1::TBut_TextClick()
{
    const QByteArray path = FLBox->FilePath();
    if (!FileExists(path)) {
        sveltra::desktop().messageBox(this, QStringLiteral("Выберите файл для просмотра !"));
        return;
    }
    Form3->ShowFile(path);
}

void TForm1::TBut_HelpClick() { sveltra::ShowWindow(Form2); }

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
    if (CBox_Probels->isChecked()) {
        CBox_Probels2->setEnabled(true);
    } else {
        CBox_Probels2->setEnabled(false);
        CBox_Probels2->setChecked(false);
    }
}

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
    flags.Probels = CBox_Probels->isChecked();
    flags.Probels2 = CBox_Probels2->isChecked();
    flags.Comments = CBox_Comments->isChecked();
    flags.Empty = CBox_Empty->isChecked();
    flags.Return = CBox_Return->isChecked();
    return flags;
}

void TForm1::SetContainersEnabled(bool enabled)
{
    for (QWidget* container : {static_cast<QWidget*>(GBox_But), static_cast<QWidget*>(GBox_Path),
                               static_cast<QWidget*>(GBox_Opt), ToolBar1})
        container->setEnabled(enabled);
}
