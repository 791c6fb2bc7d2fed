#pragma once
// One control of a window definition as the Windows windows take it: the
// tables are made from res/*.ui at build time (cmake/UiLayout.cmake), so a
// control moved there moves on both systems. Places are in pixels at 96 dpi,
// relative to the parent control, as the .ui file gives them.

#include <span>
#include <string_view>

namespace sveltra::win32 {

struct LayoutRect {
    int x, y, width, height;
};

struct LayoutFont {
    const wchar_t* family; // empty: the window's font
    int pointSize;         // at 96 dpi; 0: the window's font
    bool bold;
    bool underline;
};

// Colours as the system takes them (0x00BBGGRR); -1 where the .ui sets none.
struct LayoutColours {
    long text;       // a text field's text
    long base;       // a text field's background
    long window;     // a label's background
    long windowText; // a label's (and a window's) text
};

struct LayoutControl {
    const wchar_t* name;
    const wchar_t* kind;   // the .ui's class: QGroupBox, QCheckBox ...
    const wchar_t* parent; // empty for the window itself
    LayoutRect place;
    const wchar_t* text;   // caption, title or text
    const wchar_t* hint;
    const wchar_t* mask;   // the file list's mask
    const wchar_t* icon;   // a tool button's picture
    int tabOrder;          // place in the window's tab chain; -1 when none
    LayoutFont font;
    LayoutColours colours;
    bool checked;
    bool readOnly;
    bool parentColour;     // takes the window's colour instead of a field's
    int maxLength;         // 0: no limit
    int itemHeight;        // a list's entry height; 0: the system's
    bool centreHorizontally;
    bool centreVertically;
    bool noFocus;          // never takes the keyboard focus
    bool clickFocus;       // takes the focus by a click only, not by Tab
    bool handCursor;
    bool flatFrame;
    bool scrollBarAlways;
    bool noWrap;
};

// The control named `name`; the table's first entry (the window) when none is.
const LayoutControl& FindControl(std::span<const LayoutControl> table, std::wstring_view name);

// The control's place in its window's client area: its own place plus that
// of each parent up to the window.
LayoutRect PlaceInWindow(std::span<const LayoutControl> table, const LayoutControl& control);

} // namespace sveltra::win32
