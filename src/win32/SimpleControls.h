#pragma once
// The plain controls of the windows: group box, label, edit box, check box,
// multi-line text and the help window's link texts.

#include "win32/Control.h"

#include <functional>

namespace sveltra::win32 {

// A frame with its caption on the top line; draws nothing inside.
class GroupBox : public Control {
protected:
    void Make() override;
};

// Text without a frame, aligned as the layout says.
class Label : public Control {
protected:
    void Make() override;
};

// A one-line edit box; `OnChange` runs on every change of its text.
class Edit : public Control {
public:
    std::function<void()> OnChange;

protected:
    void Make() override;
    void Command(int code, int item) override;
};

// `OnClick` runs when the user changes the tick (mouse or space bar).
class CheckBox : public Control {
public:
    bool Checked() const;
    void SetChecked(bool checked);
    std::function<void()> OnClick;

protected:
    void Make() override;
    void Command(int code, int item) override;
};

// A read-only multi-line text, with the arrow pointer where the layout gives
// it no focus by Tab; `OnEnter` runs when it takes the focus.
class Memo : public Control {
public:
    std::function<void()> OnEnter;
    // Draws every space `pixels` wide (at 96 dpi) whatever the font: a text
    // laid out with runs of spaces for the design's font keeps its places in
    // a font with wider spaces. Only for a text that never keeps the focus,
    // as it is drawn without caret or selection.
    void SetSpaceWidth(int pixels);

protected:
    void Make() override;
    void Command(int code, int item) override;
    const wchar_t* InitialText() const override { return L""; }

private:
    static LRESULT CALLBACK PaintSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR self);
    void Paint();

    int spaceWidth_ = 0;
};

// A text that acts as a link: the hand pointer, a hint, `OnClick`.
class LinkText : public Control {
public:
    void SetHint(const std::wstring& hint);
    std::function<void()> OnClick;

protected:
    void Make() override;
    void Command(int code, int item) override;
    bool Notify(const NMHDR& header, LRESULT& result) override;

private:
    HWND tips_ = nullptr;
    std::wstring hint_;
};

} // namespace sveltra::win32
