#pragma once
// A window of the program made from its layout table: fixed size (the
// table's client area at the window's density), system menu, minimize and
// close, centred on the desktop at its first show. Its one window procedure
// hands each control what is meant for it, and runs every handler through
// the error guard. Closing hides the window unless the subclass says
// otherwise.

#include "win32/Control.h"
#include "win32/Layout.h"

#include <windows.h>

#include <map>
#include <span>
#include <string_view>
#include <tuple>
#include <vector>

namespace sveltra::win32 {

class Form {
public:
    explicit Form(std::span<const LayoutControl> layout);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    HWND Handle() const { return handle_; }
    std::span<const LayoutControl> LayoutTable() const { return layout_; }

    // Makes the window, hidden, with every control added so far (in the tab
    // order of the layout), then runs Created(). `owner`, when given, keeps
    // the window off the taskbar and above its owner.
    void Create(HWND owner);
    // Visible, on top and active; centred on the desktop the first time.
    void Show();
    void Hide();
    bool Visible() const;
    // As the title bar's close button does.
    void Close();

    // Called by the message loop for every key that goes down in this window
    // or one of its controls, before the control sees it; true when taken.
    virtual bool PreviewKeyDown(WPARAM key);

    // The form a window belongs to (the window itself or one of its
    // controls); nullptr for any other window.
    static Form* Of(HWND window);

    // For the controls: pixels at 96 dpi on this window's screen, a
    // control's place in the client area, fonts and brushes (kept until the
    // window goes), and the text colour the window gives its controls (-1:
    // the system's).
    int Scaled(int pixels) const;
    LayoutRect PlaceOf(const LayoutControl& control) const;
    HFONT Font(const LayoutFont& font);
    HBRUSH Brush(COLORREF colour);
    long TextColour() const;

protected:
    // Registers `control` as the layout's control `name`; made by Create.
    void Add(Control& control, std::wstring_view name);
    // The window and its controls exist (the creation handler's place).
    virtual void Created() {}
    // The user or the program closes the window: hides it here.
    virtual void Closing();
    // Messages the subclass handles itself; false passes them on.
    virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    Control* ControlOf(HWND window) const;
    void SizeToLayout();
    void Rescale(const RECT& suggested);

    std::span<const LayoutControl> layout_;
    std::vector<Control*> controls_;
    HWND handle_ = nullptr;
    UINT dpi_ = 96;
    bool shownOnce_ = false;
    // The control that had the focus when the window was last active.
    HWND focus_ = nullptr;
    std::map<std::tuple<std::wstring, int, bool, bool>, HFONT> fonts_;
    std::map<COLORREF, HBRUSH> brushes_;
};

} // namespace sveltra::win32
