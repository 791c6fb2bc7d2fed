/*
 * Viewer window: construction records the instance in Form3, and ShowFile titles it with the path
 * and shows it.
 */
#include "Unit3.h"

#include "ui_Unit3.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QWidget(parent), ui(new Ui::TForm3)
{
    Form3 = this;
    ui->setupUi(this);
}

TForm3::~TForm3() { delete ui; }

void TForm3::ShowFile(const QString& path)
{
    setWindowTitle(QStringLiteral("Просмотр файла - ") + path);
    show();
}
