#include "qt/Startup.h"

#include "qt/ApplicationTitle.h"
#include "qt/ErrorGuard.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "qt/Unit3.h"
#include "qt/WindowShow.h"
#include "window/ApplicationTitle.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QString>

void CreateApplicationWindows()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/sveltra.svg")));
    // Lets the desktop group every window of the program under one taskbar
    // entry with the program's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("sveltra"));
    sveltra::setApplicationTitle(QString::fromUtf8(sveltra::kApplicationTitle.data(),
                                                   qsizetype(sveltra::kApplicationTitle.size())));

    // Each constructor sets its global before its creation handler runs, and
    // runs that handler through the error guard, so a failing handler leaves
    // the window in place and start-up goes on.
    new TForm1;
    new TForm2;
    new TForm3;
    ConnectApplicationWindows(*Form1, *Form2, *Form3);
}

void ConnectApplicationWindows(TForm1& main, TForm2& help, TForm3& viewer)
{
    // Either window may go first when the program or a test takes them down.
    main.SetViewer([viewer = QPointer<TForm3>(&viewer)](const QByteArray& path) {
        if (viewer)
            viewer->ShowFile(path);
    });
    main.SetHelp([help = QPointer<TForm2>(&help)] {
        if (help)
            sveltra::ShowWindow(help);
    });
    QObject::connect(&viewer, &TForm3::NeighbourFileRequested, &main,
                     sveltra::guardedSlot(&viewer, &main, &TForm1::ShowNeighbourFile));
}
