#include "window/ViewerWindow.h"

#include "files/FileAccess.h"
#include "viewer/ViewerText.h"
#include "window/ViewerFigures.h"

#include <optional>
#include <utility>

namespace sveltra {

namespace {

class Busy {
public:
    explicit Busy(ViewerWindowView& view) : view_(view) { view_.SetBusy(true); }
    ~Busy() { view_.SetBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ViewerWindowView& view_;
};

} // namespace

void ViewerWindow::ShowFile(const std::string& path)
{
    view_.SetTitle(ViewerTitle(view_.ReadableName(path)));
    // Whichever command started the load, the busy pointer shows until the
    // figures are in place.
    const Busy busy(view_);
    view_.SetText({});
    ViewerText text = DecodeViewerText(ReadWholeFile(path), charsets_);
    view_.SetText(std::move(text.characters));
    view_.ShowSize(SizeText(text.heldSize));
    ShowLineCount();
    // A viewer already on screen takes the new text where it stands, even
    // behind the main window.
    if (!view_.Shown())
        view_.ShowWindow();
}

void ViewerWindow::N_WrapClick()
{
    view_.SetWrap(!view_.WrapOn());
    ShowLineCount();
}

void ViewerWindow::N_CopyClick()
{
    const std::u16string selected = view_.SelectedText();
    if (!selected.empty())
        view_.CopyToClipboard(selected);
}

void ViewerWindow::FormResize()
{
    if (view_.WrapOn())
        ShowLineCount();
}

void ViewerWindow::ShowLineCount()
{
    std::optional<long long> lines;
    if (view_.DisplayLinesKnown())
        lines = CountedLines(view_.DisplayLineCount(), view_.LastLineEmpty());
    view_.ShowLineCount(LineCountText(view_.WrapOn(), lines));
}

} // namespace sveltra
