#include "win32/Unit3.h"

#include "win32/Unit3Layout.h"

#include "files/FileAccess.h"
#include "viewer/ViewerText.h"
#include "win32/Boxes.h"
#include "win32/Clipboard.h"
#include "win32/WideText.h"
#include "win32/WindowsCharsets.h"
#include "window/ViewerFigures.h"

#include <algorithm>
#include <optional>
#include <utility>

TForm3* Form3 = nullptr;

namespace {

using sveltra::win32::TextView;

constexpr int kToolBarHeight = 24;
constexpr UINT_PTR kCopyItem = 1;
constexpr int kLabelSlack = 4;
constexpr UINT kLayOutAgain = WM_APP + 1;

bool Down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

// The wait pointer while a file loads, the one before it afterwards.
class WaitPointer {
public:
    WaitPointer() : before_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitPointer() { ::SetCursor(before_); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    HCURSOR before_;
};

} // namespace

TForm3::TForm3() : Form(sveltra::win32::kUnit3Layout), ToolBar1(L"VIEWER_PICTURES")
{
    Form3 = this;
    Add(ToolBar1, L"ToolBar1");
    Add(Lab_Size, L"Lab_Size");
    Add(Lab_SCount, L"Lab_SCount");
    Add(REdit, L"REdit");
}

TForm3::~TForm3()
{
    if (Form3 == this)
        Form3 = nullptr;
}

void TForm3::Created()
{
    // The viewer's border sizes it; its client area starts at the design size.
    const HWND window = Handle();
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)) | WS_THICKFRAME | WS_MAXIMIZEBOX;
    ::SetWindowLongPtrW(window, GWL_STYLE, static_cast<LONG_PTR>(style));
    const sveltra::win32::LayoutRect& design = LayoutTable().front().place;
    RECT frame{0, 0, Scaled(design.width), Scaled(design.height)};
    ::AdjustWindowRectExForDpi(&frame, style, FALSE, static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE)),
                               ::GetDpiForWindow(window));
    ::SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The labels stand on the tool bar, in front of the room it keeps for them.
    for (const HWND label : {Lab_SCount.Handle(), Lab_Size.Handle()})
        ::SetWindowPos(label, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    ToolBar1.OnClick(L"TBut_Prev", [this] { N_PrevClick(); });
    ToolBar1.OnClick(L"TBut_Next", [this] { N_NextClick(); });
    ToolBar1.OnClick(L"TBut_Wrap", [this] { N_WrapClick(); });
    ToolBar1.OnClick(L"TBut_Close", [this] { N_CloseClick(); });
    // A large text's wrapped lines are counted while the window goes on
    // taking input; the count shows once it is known.
    REdit.View().DisplayLinesCounted = [this] {
        if (WrapOn())
            ShowLineCount();
    };
    REdit.View().ContextMenu = [this](POINT at) { ShowContextMenu(at); };
    LayOut();
}

void TForm3::ShowFile(const std::wstring& path)
{
    const std::string name = sveltra::win32::Utf8(path);
    ::SetWindowTextW(Handle(), sveltra::win32::Wide(sveltra::ViewerTitle(name)).c_str());
    // Whichever command started the load, the wait pointer shows until the
    // figures are in place.
    const WaitPointer wait;
    REdit.View().Clear();

    sveltra::ViewerText text =
        sveltra::DecodeViewerText(sveltra::ReadWholeFile(name), sveltra::win32::WindowsCharsets());
    REdit.View().SetText(std::move(text.characters));
    Lab_Size.SetText(sveltra::win32::Wide(sveltra::SizeText(text.heldSize)));
    ShowLineCount();

    // A viewer already on screen takes the new text where it stands, even
    // behind the main window.
    if (!Visible())
        Show();
}

void TForm3::N_PrevClick()
{
    if (NeighbourFileRequested)
        NeighbourFileRequested(-1);
}

void TForm3::N_NextClick()
{
    if (NeighbourFileRequested)
        NeighbourFileRequested(+1);
}

void TForm3::N_WrapClick()
{
    const bool wrap = !WrapOn();
    REdit.View().SetWordWrap(wrap);
    // The button's look follows the wrap flag alone, whichever way the command came.
    ToolBar1.SetPressed(L"TBut_Wrap", wrap);
    ShowLineCount();
}

void TForm3::N_CloseClick() { Hide(); }

void TForm3::N_CopyClick()
{
    const std::u16string selected = REdit.View().SelectedText();
    if (!selected.empty())
        sveltra::win32::CopyToClipboard(Handle(), selected);
}

void TForm3::FormResize()
{
    if (WrapOn())
        ShowLineCount();
}

bool TForm3::PreviewKeyDown(WPARAM key)
{
    // A short-cut matches its modifiers exactly: Ctrl+Shift+Left is none.
    const bool ctrl = Down(VK_CONTROL);
    if (Down(VK_SHIFT) || Down(VK_MENU))
        return false;
    if (!ctrl) {
        if (key != VK_ESCAPE)
            return false;
        N_CloseClick();
        return true;
    }
    switch (key) {
    case VK_LEFT:
        N_PrevClick();
        return true;
    case VK_RIGHT:
        N_NextClick();
        return true;
    case 'W':
        N_WrapClick();
        return true;
    case 'C':
        // The copy short-cut belongs to the text area's context menu.
        if (::GetFocus() != REdit.Handle())
            return false;
        N_CopyClick();
        return true;
    default:
        return false;
    }
}

bool TForm3::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    (void)wParam;
    (void)lParam;
    switch (message) {
    case WM_DPICHANGED:
        // The window puts every control at its design place for the new
        // density; the tool bar and the text area are then laid out anew.
        ::PostMessageW(Handle(), kLayOutAgain, 0, 0);
        return false;
    case kLayOutAgain:
        LayOut();
        FormResize();
        result = 0;
        return true;
    case WM_SIZE:
        if (!REdit.Handle())
            return false;
        LayOut();
        FormResize();
        result = 0;
        return true;
    default:
        return false;
    }
}

bool TForm3::WrapOn() const { return REdit.View().WordWrap(); }

long long TForm3::LineCount()
{
    TextView& text = REdit.View();
    return sveltra::CountedLines(static_cast<long long>(text.DisplayLineCount()),
                                 text.LineText(text.LineCount() - 1).empty());
}

void TForm3::ShowLineCount()
{
    std::optional<long long> lines;
    if (REdit.View().DisplayLinesKnown())
        lines = LineCount();
    Lab_SCount.SetText(sveltra::win32::Wide(sveltra::LineCountText(WrapOn(), lines)));
    SizeLabels();
}

void TForm3::LayOut()
{
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const int bar = Scaled(kToolBarHeight);
    ::MoveWindow(ToolBar1.Handle(), 0, 0, client.right, bar, TRUE);
    ::MoveWindow(REdit.Handle(), 0, bar, client.right, std::max<LONG>(0, client.bottom - bar), TRUE);
    SizeLabels();
}

void TForm3::SizeLabels()
{
    // Each label as wide as its text; the count follows the size.
    const sveltra::win32::LayoutRect first = PlaceOf(Lab_Size.Layout());
    int x = first.x;
    for (sveltra::win32::Label* label : {&Lab_Size, &Lab_SCount}) {
        const std::wstring text = label->Text();
        const HDC dc = ::GetDC(label->Handle());
        const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label->Handle(), WM_GETFONT, 0, 0)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(label->Handle(), dc);
        // The label draws its text a few pixels in from its edge.
        const int width = size.cx + Scaled(kLabelSlack);
        ::MoveWindow(label->Handle(), x, first.y, width, first.height, TRUE);
        x += width;
    }
}

void TForm3::ShowContextMenu(POINT at)
{
    const HMENU menu = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, kCopyItem, L"Копировать\tCtrl+C");
    const auto chosen = static_cast<UINT_PTR>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr));
    ::DestroyMenu(menu);
    if (chosen == kCopyItem)
        sveltra::win32::RunGuarded([this] { N_CopyClick(); });
}
