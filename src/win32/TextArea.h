#pragma once
// The viewer's text area as a control of its window: the text view made at
// its layout place, in the window's font, on the layout's background.

#include "win32/Control.h"
#include "win32/TextView.h"

namespace sveltra::win32 {

class TextArea : public Control {
public:
    TextView& View() { return *view_; }
    const TextView& View() const { return *view_; }

protected:
    void Make() override;

private:
    TextView* view_ = nullptr; // lives as long as its window
};

} // namespace sveltra::win32
