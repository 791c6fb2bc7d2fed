/*
 * Makes the simple control kinds from their layout entries and turns their notifications into
 * callbacks. Each Make picks styles from the entry, creates the system control through MakeWindow
 * and sets its initial text or state. Each Command maps one notification code to its handler when
 * that handler is set. Subclass procedures, each under its own id, replace the pointer, drop
 * select-all on focus, or take over the memo's painting so that spaces get a chosen width.
 * LinkText adds a tool tip whose text is asked for each time it is shown.
 */
#include "win32/SimpleControls.h"

#include "win32/Form.h"

namespace sveltra::win32 {

namespace {

// The edit and static controls break lines at CR LF; the layout has LF.
std::wstring WithCrLf(const wchar_t* text)
{
    // Example: "a\nb" becomes "a\r\nb"; every LF gets a CR put before it.
    std::wstring result;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L'\n')
            result += L'\r';
        result += *c;
    }
    return result;
}

// A pointer of its own over a control, instead of the control's.
LRESULT CALLBACK PointerSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR pointer)
{
    // Only client-area hits get the chosen pointer; the border keeps the system's.
    if (message == WM_SETCURSOR && LOWORD(lParam) == HTCLIENT) {
        ::SetCursor(reinterpret_cast<HCURSOR>(pointer));
        return TRUE;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// A read-only text keeps its caret and selection when the focus comes back
// by Tab, instead of the dialog keys selecting all of it.
LRESULT CALLBACK KeepSelectionSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR)
{
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    // The control's own answer is kept except for the DLGC_HASSETSEL bit, and only for
    // WM_GETDLGCODE.
    return message == WM_GETDLGCODE ? result & ~static_cast<LRESULT>(DLGC_HASSETSEL) : result;
}

// Subclass id 1. A cursor loaded with a null instance is a shared system cursor and needs no
// freeing.
void SetPointer(HWND window, const wchar_t* pointer)
{
    ::SetWindowSubclass(window, PointerSubclass, 1,
                        reinterpret_cast<DWORD_PTR>(::LoadCursorW(nullptr, pointer)));
}

} // namespace

void GroupBox::Make() { MakeWindow(L"BUTTON", BS_GROUPBOX); }

void Label::Make()
{
    // SS_NOPREFIX shows an ampersand as itself rather than as an underline marker.
    DWORD style = SS_NOPREFIX;
    if (layout_->centreHorizontally)
        style |= SS_CENTER;
    const std::wstring text = WithCrLf(layout_->text);
    // One line is centred vertically by the system; several stay on top.
    if (layout_->centreVertically && text.find(L'\n') == std::wstring::npos)
        style |= SS_CENTERIMAGE;
    MakeWindow(L"STATIC", style);
    SetText(text);
}

void Edit::Make()
{
    // ES_AUTOHSCROLL lets typing go past the field's edge by scrolling instead of stopping.
    DWORD style = ES_AUTOHSCROLL;
    if (layout_->readOnly)
        style |= ES_READONLY;
    MakeWindow(L"EDIT", style, WS_EX_CLIENTEDGE);
    if (layout_->maxLength > 0)
        ::SendMessageW(handle_, EM_SETLIMITTEXT, static_cast<WPARAM>(layout_->maxLength), 0);
}

void Edit::Command(int code, int)
{
    if (code == EN_CHANGE && OnChange)
        OnChange();
}

// Only BST_CHECKED counts; an indeterminate state reads as unchecked.
bool CheckBox::Checked() const { return ::SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked)
{
    ::SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::Make()
{
    // BS_AUTOCHECKBOX toggles itself on a click before BN_CLICKED arrives, so OnClick already
    // reads the new state.
    MakeWindow(L"BUTTON", BS_AUTOCHECKBOX);
    SetChecked(layout_->checked);
}

void CheckBox::Command(int code, int)
{
    if (code == BN_CLICKED && OnClick)
        OnClick();
}

void Memo::Make()
{
    DWORD style = ES_MULTILINE | ES_READONLY;
    // Without ES_AUTOHSCROLL a multiline edit wraps its lines, so it gets a vertical scroll bar;
    // noWrap scrolls horizontally instead.
    style |= layout_->noWrap ? ES_AUTOHSCROLL : WS_VSCROLL;
    const DWORD exStyle = layout_->flatFrame ? 0 : WS_EX_CLIENTEDGE;
    // A flat frame replaces the sunken client edge with a plain one-pixel border.
    if (layout_->flatFrame)
        style |= WS_BORDER;
    MakeWindow(L"EDIT", style, exStyle);
    SetText(WithCrLf(layout_->text));
    ::SetWindowSubclass(handle_, KeepSelectionSubclass, 2, 0);
    // An arrow instead of the text I-beam, over a memo that takes the focus by click.
    if (layout_->clickFocus)
        SetPointer(handle_, IDC_ARROW);
}

void Memo::SetSpaceWidth(int pixels)
{
    // The subclass holds this pointer, so the Memo must outlive its window. Installing again under
    // id 3 only updates the data, and the invalidation repaints with the new width.
    spaceWidth_ = pixels;
    ::SetWindowSubclass(handle_, PaintSubclass, 3, reinterpret_cast<DWORD_PTR>(this));
    ::InvalidateRect(handle_, nullptr, TRUE);
}

LRESULT CALLBACK Memo::PaintSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR self)
{
    // Erasing is skipped because Paint fills the whole client area itself.
    if (message == WM_ERASEBKGND)
        return TRUE;
    if (message == WM_PAINT) {
        reinterpret_cast<Memo*>(self)->Paint();
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

void Memo::Paint()
{
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(handle_, &paint);
    RECT client{};
    ::GetClientRect(handle_, &client);
    // The colours the window gives it, as the control would draw them, and
    // the thin border that an edit control draws inside itself.
    ::FillRect(dc, &client, Colour(dc));
    if (layout_->flatFrame)
        ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOWFRAME));
    ::SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(handle_, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    // Where the control itself puts its text.
    RECT text{};
    ::SendMessageW(handle_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
    const std::wstring all = Text();
    // Spaces advance by this scaled width instead of the font's; words are measured and drawn by
    // GDI. Example: "a b\nc" draws a, moves by one space width, draws b, then draws c one tmHeight
    // lower.
    const int space = form_->Scaled(spaceWidth_);
    int y = text.top;
    // The loop condition uses <=, so an empty line after a final LF still advances y.
    for (std::size_t start = 0; start <= all.size(); y += metrics.tmHeight) {
        std::size_t end = all.find(L'\n', start);
        if (end == std::wstring::npos)
            end = all.size();
        int x = text.left;
        for (std::size_t at = start; at < end;) {
            if (all[at] == L' ' || all[at] == L'\r') {
                x += all[at] == L' ' ? space : 0;
                ++at;
                continue;
            }
            std::size_t word = at;
            while (word < end && all[word] != L' ' && all[word] != L'\r')
                ++word;
            SIZE extent{};
            ::GetTextExtentPoint32W(dc, all.c_str() + at, static_cast<int>(word - at), &extent);
            ::TextOutW(dc, x, y, all.c_str() + at, static_cast<int>(word - at));
            x += extent.cx;
            at = word;
        }
        start = end + 1;
    }
    ::SelectObject(dc, oldFont);
    ::EndPaint(handle_, &paint);
}

void Memo::Command(int code, int)
{
    if (code == EN_SETFOCUS && OnEnter)
        OnEnter();
}

void LinkText::Make()
{
    // SS_NOTIFY is needed for a static control to send STN_CLICKED.
    DWORD style = SS_NOTIFY | SS_NOPREFIX;
    if (layout_->centreHorizontally)
        style |= SS_CENTER;
    MakeWindow(L"STATIC", style);
    if (layout_->handCursor)
        SetPointer(handle_, IDC_HAND);
    tips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_->Handle(), nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tool tip watch that
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = form_->Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(handle_);
    // The text callback makes the tool tip ask through TTN_GETDISPINFOW each time, so SetHint
    // needs no tool tip update.
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void LinkText::SetHint(const std::wstring& hint) { hint_ = hint; }

bool LinkText::Notify(const NMHDR& header, LRESULT& result)
{
    if (header.hwndFrom != tips_ || header.code != TTN_GETDISPINFOW)
        return false;
    auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
    // The tool tip reads hint_'s buffer directly, valid until hint_ is changed.
    info.lpszText = const_cast<wchar_t*>(hint_.c_str());
    result = 0;
    return true;
}

void LinkText::Command(int code, int)
{
    if (code == STN_CLICKED && OnClick)
        OnClick();
}

} // namespace sveltra::win32
