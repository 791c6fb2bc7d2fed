/*
 * Creates the text view as this control's window at its layout place, in the layout's font, on the
 * layout's base colour (the system window colour when that is negative), and throws when creation
 * fails.
 */
#include "win32/TextArea.h"

#include "win32/Form.h"

#include <stdexcept>

namespace sveltra::win32 {

void TextArea::Make()
{
    const LayoutRect place = form_->PlaceOf(*layout_);
    const long base = layout_->colours.base;
    view_ = TextView::Create(form_->Handle(), id_, RECT{place.x, place.y, place.x + place.width, place.y + place.height},
                             form_->Font(layout_->font),
                             base >= 0 ? static_cast<COLORREF>(base) : ::GetSysColor(COLOR_WINDOW));
    if (!view_)
        throw std::runtime_error("The text area could not be made");
    handle_ = view_->Handle();
}

} // namespace sveltra::win32
