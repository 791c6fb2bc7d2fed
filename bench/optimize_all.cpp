// "Optimize all" through the main window's own code path, timed from the
// click to the end of the batch, for comparison with sveltra-cli on the same
// folder (bench/folder_runs.sh runs both).
//
//   optimize_all FOLDER [MASK]      prints the seconds the batch took

#include "qt/ApplicationTitle.h"
#include "qt/DirectoryListBox.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "qt/Unit3.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QToolButton>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: optimize_all FOLDER [MASK]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    sveltra::setApplicationTitle(QStringLiteral("Sveltra  ver 1.1"));
    new TForm2;
    new TForm3;
    TForm1 form;
    form.findChild<sveltra::DirectoryListBox*>(QStringLiteral("DLBox"))->SetDirectory(QString::fromLocal8Bit(argv[1]));
    form.findChild<QLineEdit*>(QStringLiteral("Edit_Mask"))
        ->setText(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("*"));

    QElapsedTimer timer;
    timer.start();
    form.findChild<QToolButton*>(QStringLiteral("TBut_All"))->click();
    std::printf("%.2f\n", double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
