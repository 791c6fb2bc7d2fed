#pragma once
// The text viewer: a read-only view of the file selected in the main window,
// with its size and line count, line wrapping and previous/next file.

#include <QByteArray>
#include <QWidget>

namespace Ui { class TForm3; }

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Names `path` in the caption, loads the file (known to exist) in place of
    // the text, shows its size and line count, and shows the viewer if it is
    // hidden. A file that cannot be read raises the platform's error; by then
    // the caption is new, the text empty and the labels still the old ones.
    // `path` is the file system's bytes, which need not be valid UTF-8.
    void ShowFile(const QByteArray& path);
    void ShowFile(const QString& path);

    void N_PrevClick();
    void N_NextClick();
    void N_WrapClick();
    void N_CloseClick();
    void N_CopyClick();
    void FormResize();

signals:
    // "Previous" (-1) or "next" (+1) file: the window that holds the file
    // list answers, and loads the file through ShowFile.
    void NeighbourFileRequested(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool WrapOn() const;
    qsizetype LineCount();
    void ShowLineCount();

    Ui::TForm3* ui;
};

extern TForm3* Form3;
