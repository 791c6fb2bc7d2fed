#pragma once
// What the viewer's commands do: load a file in place of the text with its
// caption and figures, step to the previous or next listed file, wrap,
// copy, close. The toolkit's TForm3 forwards its handlers here.

#include "window/ViewerWindowView.h"

#include <string>

namespace sveltra {

class CharsetSupport;

class ViewerWindow {
public:
    // `view` and `charsets` outlive the logic.
    ViewerWindow(ViewerWindowView& view, const CharsetSupport& charsets) : view_(view), charsets_(charsets) {}

    // Names `path` in the caption, loads the file (known to exist) in place of
    // the text, shows its size and line count, and shows the window if it is
    // hidden. A file that cannot be read raises the platform's error; by then
    // the caption is new, the text empty and the labels still the old ones.
    // `path` is the file system's bytes.
    void ShowFile(const std::string& path);

    void N_PrevClick() { view_.AskForNeighbour(-1); }
    void N_NextClick() { view_.AskForNeighbour(+1); }
    void N_WrapClick();
    void N_CloseClick() { view_.HideWindow(); }
    void N_CopyClick();
    // The window's width changed: so did the wrapped lines.
    void FormResize();
    // The count label as the text area stands (also once a count is done).
    void ShowLineCount();

private:
    ViewerWindowView& view_;
    const CharsetSupport& charsets_;
};

} // namespace sveltra
