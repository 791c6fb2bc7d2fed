#include "win32/Unit3.h"

#include "win32/Unit3Layout.h"

#include "win32/Boxes.h"
#include "win32/Clipboard.h"
#include "win32/WideText.h"

#include <algorithm>
#include <utility>

TForm3* Form3 = nullptr;

namespace {

constexpr int kToolBarHeight = 24;
constexpr UINT_PTR kCopyItem = 1;
constexpr int kLabelSlack = 4;
constexpr UINT kLayOutAgain = WM_APP + 1;

bool Down(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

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
            logic_.ShowLineCount();
    };
    REdit.View().ContextMenu = [this](POINT at) { ShowContextMenu(at); };
    LayOut();
}

void TForm3::ShowFile(const std::wstring& path) { logic_.ShowFile(sveltra::win32::Utf8(path)); }

void TForm3::N_PrevClick() { logic_.N_PrevClick(); }

void TForm3::N_NextClick() { logic_.N_NextClick(); }

void TForm3::N_WrapClick() { logic_.N_WrapClick(); }

void TForm3::N_CloseClick() { logic_.N_CloseClick(); }

void TForm3::N_CopyClick() { logic_.N_CopyClick(); }

void TForm3::FormResize() { logic_.FormResize(); }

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

// ---- What the window logic asks of this window ----

// The paths are the file system's own, UTF-8 here: readable as they stand.
std::string TForm3::ReadableName(const std::string& path) const { return path; }

void TForm3::SetTitle(const std::string& title) { ::SetWindowTextW(Handle(), sveltra::win32::Wide(title).c_str()); }

void TForm3::SetBusy(bool busy)
{
    // No message is handled while a file loads, so the pointer stays as set.
    if (busy)
        pointerBeforeBusy_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    else
        ::SetCursor(pointerBeforeBusy_);
}

void TForm3::SetText(std::u16string text) { REdit.View().SetText(std::move(text)); }

bool TForm3::WrapOn() const { return REdit.View().WordWrap(); }

void TForm3::SetWrap(bool wrap)
{
    REdit.View().SetWordWrap(wrap);
    // The button's look follows the wrap flag alone, whichever way the command came.
    ToolBar1.SetPressed(L"TBut_Wrap", wrap);
}

bool TForm3::DisplayLinesKnown() { return REdit.View().DisplayLinesKnown(); }

long long TForm3::DisplayLineCount() { return static_cast<long long>(REdit.View().DisplayLineCount()); }

bool TForm3::LastLineEmpty() const
{
    const sveltra::win32::TextView& text = REdit.View();
    return text.LineText(text.LineCount() - 1).empty();
}

std::u16string TForm3::SelectedText() const { return REdit.View().SelectedText(); }

void TForm3::ShowSize(const std::string& text)
{
    Lab_Size.SetText(sveltra::win32::Wide(text));
    SizeLabels();
}

void TForm3::ShowLineCount(const std::string& text)
{
    Lab_SCount.SetText(sveltra::win32::Wide(text));
    SizeLabels();
}

bool TForm3::Shown() const { return Visible(); }

void TForm3::ShowWindow() { Show(); }

void TForm3::HideWindow() { Hide(); }

void TForm3::CopyToClipboard(const std::u16string& text) { sveltra::win32::CopyToClipboard(Handle(), text); }

void TForm3::AskForNeighbour(int step)
{
    if (NeighbourFileRequested)
        NeighbourFileRequested(step);
}

// ---- Layout and menu ----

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
