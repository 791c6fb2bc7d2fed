#include "win32/Layout.h"

namespace sveltra::win32 {

const LayoutControl& FindControl(std::span<const LayoutControl> table, std::wstring_view name)
{
    for (const LayoutControl& control : table) {
        if (name == control.name)
            return control;
    }
    return table.front();
}

LayoutRect PlaceInWindow(std::span<const LayoutControl> table, const LayoutControl& control)
{
    LayoutRect place = control.place;
    // The window itself is the last parent: its own place is on the screen.
    for (const LayoutControl* parent = &FindControl(table, control.parent);
         parent != &table.front(); parent = &FindControl(table, parent->parent)) {
        place.x += parent->place.x;
        place.y += parent->place.y;
    }
    return place;
}

} // namespace sveltra::win32
