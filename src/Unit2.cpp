/*
 * Constructs the second window, recording itself in Form2 before building its controls.
 */
#include "Unit2.h"

#include "ui_Unit2.h"

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent), ui(new Ui::TForm2)
{
    Form2 = this;
    ui->setupUi(this);
}

TForm2::~TForm2() { delete ui; }
