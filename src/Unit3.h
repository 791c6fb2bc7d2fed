#pragma once
// The text viewer.

#include <QWidget>

namespace Ui { class TForm3; }

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Fills the viewer with the file at `path` (known to exist) and shows it.
    void ShowFile(const QString& path);

private:
    Ui::TForm3* ui;
};

extern TForm3* Form3;
