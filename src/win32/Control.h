#pragma once
// The base of the thin classes over the system's controls. Each is made
// from its entry in its window's layout table; the window's one window
// procedure (Form) hands it the notifications meant for it, and each class
// turns them into callbacks of its own.

#include "win32/Layout.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace sveltra::win32 {

class Form;

class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    HWND Handle() const { return handle_; }
    const LayoutControl& Layout() const { return *layout_; }

    void SetEnabled(bool enabled);
    bool Enabled() const;
    void SetText(const std::wstring& text);
    std::wstring Text() const;
    void SetFocus();

protected:
    friend class Form;

    // Makes the system's control. The window calls it once, in its tab order.
    virtual void Make() = 0;
    // After the window's density changed and the control has its new place
    // and font: anything else of its own that is measured in pixels.
    virtual void Rescaled() {}

    // What the window procedure hands on; each is run through the window's
    // error guard.
    // `item`: which of its items, for a control that has several (a tool bar).
    virtual void Command(int code, int item)
    {
        (void)code;
        (void)item;
    }
    virtual bool Notify(const NMHDR& header, LRESULT& result)
    {
        (void)header;
        (void)result;
        return false;
    }
    virtual bool DrawItem(const DRAWITEMSTRUCT& item)
    {
        (void)item;
        return false;
    }
    // WM_CTLCOLOR...: sets the text and background colours on `dc` and
    // returns the background brush (nullptr: the system's).
    virtual HBRUSH Colour(HDC dc);

    // Makes the control's window of `windowClass` at its layout place, with
    // its font and text, as a child of the form.
    HWND MakeWindow(const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);
    // The layout's text for the control's window, "" where it has none.
    virtual const wchar_t* InitialText() const { return layout_->text; }

    Form* form_ = nullptr;
    const LayoutControl* layout_ = nullptr;
    HWND handle_ = nullptr;
    int id_ = 0;
};

} // namespace sveltra::win32
