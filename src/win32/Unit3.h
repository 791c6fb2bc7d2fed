#pragma once
// The text viewer: a read-only view of the file selected in the main window,
// with its size and line count, line wrapping and previous/next file.

#include "win32/Form.h"
#include "win32/SimpleControls.h"
#include "win32/TextArea.h"
#include "win32/ToolBar.h"
#include "win32/WindowsCharsets.h"
#include "window/ViewerWindow.h"
#include "window/ViewerWindowView.h"

#include <functional>
#include <string>

class TForm3 : public sveltra::win32::Form, private sveltra::ViewerWindowView {
public:
    // Registers the controls; Create makes the window, hidden. Form3 is set here.
    TForm3();
    ~TForm3() override;

    sveltra::win32::ToolBar ToolBar1;
    sveltra::win32::Label Lab_Size;
    sveltra::win32::Label Lab_SCount;
    sveltra::win32::TextArea REdit;

    // Names `path` in the caption, loads the file (known to exist) in place of
    // the text, shows its size and line count, and shows the viewer if it is
    // hidden. A file that cannot be read raises the platform's error; by then
    // the caption is new, the text empty and the labels still the old ones.
    void ShowFile(const std::wstring& path);

    // The handlers, forwarded to the window logic (window/ViewerWindow.h).
    void N_PrevClick();
    void N_NextClick();
    void N_WrapClick();
    void N_CloseClick();
    void N_CopyClick();
    void FormResize();

    // "Previous" (-1) or "next" (+1) file: the window that holds the file
    // list answers, and loads the file through ShowFile.
    std::function<void(int step)> NeighbourFileRequested;

    // The window's short-cuts, matched with their exact modifiers before the
    // focused control sees the key: Ctrl+Left, Ctrl+Right, Ctrl+W, Escape,
    // and Ctrl+C while the text area has the focus.
    bool PreviewKeyDown(WPARAM key) override;

protected:
    void Created() override;
    bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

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

    // The tool bar along the top, the text area under it; the labels as wide
    // as their texts, side by side.
    void LayOut();
    void SizeLabels();
    void ShowContextMenu(POINT at);

    sveltra::win32::WindowsCharsets charsets_;
    sveltra::ViewerWindow logic_{*this, charsets_};
    HCURSOR pointerBeforeBusy_ = nullptr;
};

extern TForm3* Form3;
