/*
 * Starts the program. `--version` is answered without a display. Otherwise it sets the visual
 * style, creates the windows, shows the main one and runs the event loop. When the loop ends, the
 * three windows are hidden, then deleted third to first, and the loop's exit code is returned.
 */
#include "qt/Startup.h"
#include "SveltraVersion.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "qt/Unit3.h"
#include "qt/WindowShow.h"
#include "qt/XPTheme.h"

#include <QApplication>

#include <cstdio>
#include <string_view>

int main(int argc, char* argv[])
{
    // Answered before QApplication exists, which would need a display.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version") {
            std::puts("sveltra " SVELTRA_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Must run after the application object exists and before any window is created.
    sveltra::InitVisualStyle();
    CreateApplicationWindows();
    sveltra::ShowWindow(Form1);
    const int exitCode = QApplication::exec();
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                            static_cast<QWidget*>(Form3)})
        window->hide();
    delete Form3;
    delete Form2;
    delete Form1;
    return exitCode;
}
