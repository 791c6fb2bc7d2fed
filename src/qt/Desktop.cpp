/*
 * Supplies the Qt implementation of Desktop: boxes are modal QMessageBoxes showing plain text, and
 * the other calls pass straight to Qt. desktop() hands out the installed replacement when
 * setDesktop gave one, else a QtDesktop built on first use.
 */
#include "qt/Desktop.h"

#include "qt/ApplicationTitle.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>

namespace sveltra {

namespace {

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, parent);
    // Messages carry paths, and a name such as "<b>.htm" would otherwise be
    // taken for markup and vanish from the text.
    box.setTextFormat(Qt::PlainText);
    // exec blocks until the box is closed, so the caller resumes only after the user has answered.
    box.exec();
}

class QtDesktop final : public Desktop {
public:
    void messageBox(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::NoIcon, text);
    }
    void errorBox(QWidget* parent, const QString& text) override
    {
        showBox(parent, QMessageBox::Critical, text);
    }
    void beep() override { QApplication::beep(); }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    void setClipboardText(const QString& text) override
    {
        QApplication::clipboard()->setText(text);
    }
};

// Set by setDesktop; while it is null, desktop() returns the built-in Qt desktop.
Desktop* installed = nullptr;

} // namespace

Desktop& desktop()
{
    static QtDesktop qtDesktop;
    return installed ? *installed : qtDesktop;
}

void setDesktop(Desktop* replacement) { installed = replacement; }

} // namespace sveltra
