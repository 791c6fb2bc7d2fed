#pragma once
// The text viewer: a read-only view of the file selected in the main window,
// with its size and line count, line wrapping and previous/next file.

#include "qt/BusyCursor.h"
#include "qt/SystemCharsets.h"
#include "window/ViewerWindow.h"
#include "window/ViewerWindowView.h"

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui { class TForm3; }

class TForm3 : public QWidget, private sveltra::ViewerWindowView {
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

    // The handlers, forwarded to the window logic (window/ViewerWindow.h).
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
    // What the window logic asks of this window.
    std::string ReadableName(const std::string& path) const override;
    void SetTitle(const std::string& title) override;
    void SetBusy(bool busy) override;
    void SetText(std::u16string text) override;
    bool WrapOn() const override;
    void SetWrap(bool wrap) override;
    bool DisplayLinesKnown() override;
    long long DisplayLineCount() override;
    bool LastLineEmpty() const override;
    std::u16string SelectedText() const override;
    void ShowSize(const std::string& text) override;
    void ShowLineCount(const std::string& text) override;
    bool Shown() const override;
    void ShowWindow() override;
    void HideWindow() override;
    void CopyToClipboard(const std::u16string& text) override;
    void AskForNeighbour(int step) override;

    Ui::TForm3* ui;
    sveltra::SystemCharsets charsets_;
    sveltra::ViewerWindow logic_{*this, charsets_};
    std::optional<sveltra::BusyCursor> busy_;
};

extern TForm3* Form3;
