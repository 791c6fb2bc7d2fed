#include "qt/Unit2.h"

#include "ui_Unit2.h"

#include "qt/ApplicationTitle.h"
#include "qt/Desktop.h"
#include "qt/ErrorGuard.h"
#include "window/HelpLinks.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

TForm2* Form2 = nullptr;

namespace {

constexpr const char* SiteAddress = SVELTRA_SITE_ADDRESS;
constexpr const char* MailAddress = SVELTRA_MAIL_ADDRESS;

// The window fonts name faces that most Linux systems lack; the hint makes
// the fallback a face of the same kind rather than whatever comes first.
void preferKind(QWidget* widget, QFont::StyleHint hint)
{
    QFont font = widget->font();
    font.setStyleHint(hint);
    widget->setFont(font);
}

// The header strip is set out with runs of spaces for a face whose space is
// `width` pixels wide, so that the town ends left of the mail link and the date
// starts right of it. A fallback face's spaces are wider; the spacing of the
// space characters alone is brought back to the design width, the text itself
// staying as it is. (Word spacing would not do: it widens a run only once.)
void narrowSpaces(QPlainTextEdit* edit, qreal width)
{
    const qreal excess = QFontMetricsF(edit->font()).horizontalAdvance(QLatin1Char(' ')) - width;
    if (excess <= 0)
        return;
    QTextCharFormat narrow;
    narrow.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    narrow.setFontLetterSpacing(-excess);
    QTextDocument* document = edit->document();
    for (QTextCursor space = document->find(QStringLiteral(" ")); !space.isNull();
         space = document->find(QStringLiteral(" "), space))
        space.mergeCharFormat(narrow);
    document->setModified(false);
}

// The help text is set out for the design face, whose letters are narrow
// enough that each of its lines fits the box. Where that face is missing, a
// narrow sans serif stands in for it, so that no line wraps; a face of
// ordinary width would wrap a dozen of them.
void preferNarrowFallback(QWidget* widget)
{
    QFont font = widget->font();
    font.setFamilies({font.family(), QStringLiteral("Liberation Sans Narrow")});
    font.setStyleHint(QFont::SansSerif);
    widget->setFont(font);
}

bool isClick(const QEvent* event, const QWidget* widget)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint());
}

} // namespace

TForm2::TForm2(QWidget* parent) : QWidget(parent), ui(new Ui::TForm2)
{
    Form2 = this;
    ui->setupUi(this);

    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Closing only hides this window; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    preferKind(this, QFont::SansSerif);
    preferKind(ui->SText_PName, QFont::Serif);
    preferNarrowFallback(ui->Memo1);
    preferNarrowFallback(ui->Memo2);

    narrowSpaces(ui->Memo2, 3.0);
    ui->Memo1->setWordWrapMode(QTextOption::WordWrap);
    ui->Memo2->viewport()->setCursor(Qt::ArrowCursor);
    ui->SText_PName->adjustSize();

    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    sveltra::runGuarded(this, [this] { FormCreate(); });
}

TForm2::~TForm2()
{
    delete ui;
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::FormCreate()
{
    ui->SText_Site->setText(QString::fromUtf8(SiteAddress));
    ui->SText_Site->setToolTip(QString::fromStdString(sveltra::SiteHint(SiteAddress)));
    ui->SText_Post->setToolTip(QString::fromStdString(sveltra::MailHint(MailAddress)));
}

void TForm2::SText_SiteClick()
{
    sveltra::desktop().openUrl(QUrl::fromEncoded(QByteArray::fromStdString(sveltra::SiteLink(SiteAddress))));
}

void TForm2::SText_PostClick()
{
    const std::string link = sveltra::MailLink(MailAddress, sveltra::applicationTitle().toStdString());
    sveltra::desktop().openUrl(QUrl::fromEncoded(QByteArray::fromStdString(link)));
}

void TForm2::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return;
    event->accept();
    close();
}

void TForm2::Memo2Enter() { ui->Memo1->setFocus(Qt::OtherFocusReason); }

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    bool handled = false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key this window leaves alone must reach the control as it came.
        const bool accepted = event->isAccepted();
        event->ignore();
        sveltra::runGuarded(this, [&] { FormKeyDown(static_cast<QKeyEvent*>(event)); });
        handled = event->isAccepted();
        if (!handled)
            event->setAccepted(accepted);
        break;
    }
    case QEvent::FocusIn:
        // Swallowed: the strip never shows a caret of its own.
        if (watched == ui->Memo2) {
            sveltra::runGuarded(this, [this] { Memo2Enter(); });
            handled = true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == ui->SText_Site && isClick(event, ui->SText_Site))
            sveltra::runGuarded(this, [this] { SText_SiteClick(); });
        else if (watched == ui->SText_Post && isClick(event, ui->SText_Post))
            sveltra::runGuarded(this, [this] { SText_PostClick(); });
        break;
    default:
        break;
    }
    return handled || QWidget::eventFilter(watched, event);
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    sveltra::runGuarded(this, [&] { FormKeyDown(event); });
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}
