#pragma once
// The main window.

#include <QWidget>

namespace Ui { class TForm1; }
namespace sveltra { class FileListBox; }

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    sveltra::FileListBox* FLBox = nullptr;

    void TBut_TextClick();
    void TBut_HelpClick();

private:
    Ui::TForm1* ui;
};

extern TForm1* Form1;
