#pragma once
// Every box, beep, desktop hand-off and clipboard write goes through this one
// seam, so tests can record them instead of blocking on a modal dialog.

#include <QString>
#include <QUrl>

class QWidget;

namespace sveltra {

class Desktop {
public:
    virtual ~Desktop() = default;
    // Plain message box: application title as caption, no icon, one OK button.
    virtual void messageBox(QWidget* parent, const QString& text) = 0;
    // Error box: application title as caption, error icon, one OK button.
    // `text` is already in its final form (see errorBoxText).
    virtual void errorBox(QWidget* parent, const QString& text) = 0;
    virtual void beep() = 0;
    // Opens a file or address with the desktop's default program.
    virtual bool openUrl(const QUrl& url) = 0;
    virtual void setClipboardText(const QString& text) = 0;
};

// The desktop in use: the Qt one unless a test installed another.
Desktop& desktop();
// Installs `replacement` (not owned); nullptr goes back to the Qt desktop.
void setDesktop(Desktop* replacement);

} // namespace sveltra
