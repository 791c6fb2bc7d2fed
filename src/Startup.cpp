#include "Startup.h"

#include "ApplicationTitle.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QIcon>
#include <QString>

void CreateApplicationWindows()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sveltra.svg")));
    // Lets the desktop group every window of the program under one taskbar
    // entry with the program's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("sveltra"));
    sveltra::setApplicationTitle(QStringLiteral("Sveltra  ver 1.1"));

    // Each constructor sets its global before its creation handler runs, and
    // runs that handler through the error guard, so a failing handler leaves
    // the window in place and start-up goes on.
    new TForm1;
    new TForm2;
    new TForm3;

    // Only the main window ends the program: the help window and the viewer
    // hide when closed, and one of them still being shown must not keep the
    // program alive once the main window is gone.
    Form2->setAttribute(Qt::WA_QuitOnClose, false);
    Form3->setAttribute(Qt::WA_QuitOnClose, false);
}
