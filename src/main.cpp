/*
 * Creates one TForm1, TForm2 and TForm3, shows Form1 and runs Qt's event loop.
 */
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    new TForm1;
    new TForm2;
    new TForm3;
    Form1->show();
    return app.exec();
}
