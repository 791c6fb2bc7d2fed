#pragma once
// What the viewer's commands ask of the window they run in: its caption,
// its text area, its two labels, the busy pointer, the clipboard and the
// main window's list. Each toolkit's TForm3 implements it; texts are UTF-8
// unless they are the text shown (UTF-16).

#include <string>

namespace sveltra {

class ViewerWindowView {
public:
    virtual ~ViewerWindowView() = default;

    // A file's path as text for the screen (the system's bytes made readable).
    virtual std::string ReadableName(const std::string& path) const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // The busy pointer over the windows while a file loads.
    virtual void SetBusy(bool busy) = 0;

    // ---- The text area ----
    // Hand a large text over with std::move: it is held once.
    virtual void SetText(std::u16string text) = 0;
    virtual bool WrapOn() const = 0;
    // Wrapping on or off, and the wrap button's look with it.
    virtual void SetWrap(bool wrap) = 0;
    // Whether the display lines are known for the present width (with
    // wrapping on, a large text's are counted while the window takes input),
    // how many there are, and whether the last line is empty.
    virtual bool DisplayLinesKnown() = 0;
    virtual long long DisplayLineCount() = 0;
    virtual bool LastLineEmpty() const = 0;
    virtual std::u16string SelectedText() const = 0;

    // ---- The labels ----
    virtual void ShowSize(const std::string& text) = 0;
    virtual void ShowLineCount(const std::string& text) = 0;

    // ---- The window and the others ----
    virtual bool Shown() const = 0;
    // Shows the window (centred at its first showing) and activates it.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual void CopyToClipboard(const std::u16string& text) = 0;
    // "Previous" (-1) or "next" (+1): the main window answers (MainWindow::ShowNeighbourFile).
    virtual void AskForNeighbour(int step) = 0;
};

} // namespace sveltra
