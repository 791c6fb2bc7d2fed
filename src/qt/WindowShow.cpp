#include "qt/WindowShow.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace sveltra {

namespace {
// Marks a window once it has been placed, so later shows keep the user's
// position even after the window was hidden.
constexpr char placedProperty[] = "sveltraPlaced";

void centreOnDesktop(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame is centred. Its size is known once the native window exists,
    // where the platform can tell it beforehand; otherwise the window
    // manager adds it later around the centred client area.
    window->winId();
    const QMargins margins =
        window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    QRect frame(QPoint(0, 0), window->size().grownBy(margins));
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
} // namespace

void ShowWindow(QWidget* window)
{
    if (!window->property(placedProperty).toBool()) {
        centreOnDesktop(window);
        window->setProperty(placedProperty, true);
    }
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

} // namespace sveltra
