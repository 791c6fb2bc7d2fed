#pragma once
// The help window: usage text under a header strip with the name line and
// links to the web site and the mail address.

#include <QWidget>

namespace Ui { class TForm2; }
class QKeyEvent;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    void FormCreate();
    void SText_SiteClick();
    void SText_PostClick();
    // Escape hides the window whatever the modifiers; the event is accepted
    // then. Any other key is left alone for the focused control.
    void FormKeyDown(QKeyEvent* event);
    void Memo2Enter();

protected:
    // Sees every key before the focused control does, the focus entering the
    // header strip, and clicks on the two links.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui::TForm2* ui;
};

extern TForm2* Form2;
