/*
 * Common work of the control wrappers. MakeWindow builds the system window from the control's
 * layout entry, with the form's place, font and parent, and adds the tab stop the layout calls
 * for. The text and state calls go straight to that window. Colour picks the text and background
 * colours from the layout, falling back to the form's text colour and the button face for the
 * background.
 */
#include "win32/Control.h"

#include "win32/Form.h"

namespace sveltra::win32 {

void Control::SetEnabled(bool enabled) { ::EnableWindow(handle_, enabled ? TRUE : FALSE); }

bool Control::Enabled() const { return ::IsWindowEnabled(handle_) != FALSE; }

void Control::SetText(const std::wstring& text) { ::SetWindowTextW(handle_, text.c_str()); }

std::wstring Control::Text() const
{
    // Room for the reported length plus the zero GetWindowTextW writes; the string is then cut to
    // the count actually copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Control::SetFocus() { ::SetFocus(handle_); }

HWND Control::MakeWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle)
{
    const LayoutRect place = form_->PlaceOf(*layout_);
    // Only controls in the tab order that take keyboard focus get a Tab stop; those focused by
    // click alone, or never, are skipped.
    if (layout_->tabOrder >= 0 && !layout_->clickFocus && !layout_->noFocus)
        style |= WS_TABSTOP;
    // Siblings clipped, so that where two overlap the one in front is drawn.
    style |= WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    handle_ = ::CreateWindowExW(exStyle, windowClass, InitialText(), style, place.x, place.y, place.width,
                                place.height, form_->Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                                ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(form_->Font(layout_->font)), FALSE);
    return handle_;
}

HBRUSH Control::Colour(HDC dc)
{
    const LayoutColours& own = layout_->colours;
    // A negative value means unset, so the order is the layout's window text, then its text, then
    // the form's; with all three negative the dc keeps the colour it had.
    const long text = own.windowText >= 0 ? own.windowText : own.text >= 0 ? own.text : form_->TextColour();
    if (text >= 0)
        ::SetTextColor(dc, static_cast<COLORREF>(text));
    // The window colour wins over the base colour; either one's brush comes from the form, keyed
    // by colour.
    if (own.window >= 0) {
        ::SetBkColor(dc, static_cast<COLORREF>(own.window));
        return form_->Brush(static_cast<COLORREF>(own.window));
    }
    if (own.base >= 0) {
        ::SetBkColor(dc, static_cast<COLORREF>(own.base));
        return form_->Brush(static_cast<COLORREF>(own.base));
    }
    // Labels, check boxes, group boxes and the fields marked for it take the
    // window's colour.
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

} // namespace sveltra::win32
