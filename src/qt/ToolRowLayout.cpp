/*
 * Places a QLayout's items left to right at their hinted widths, stretched to the full content
 * height. The layout owns the items it holds and deletes them when destroyed. Its size hint adds
 * up the widths, but its minimum width is zero, so the window can shrink and cut items off.
 */
#include "qt/ToolRowLayout.h"

#include <QWidget>

#include <algorithm>

namespace sveltra {

ToolRowLayout::~ToolRowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QLayoutItem* ToolRowLayout::takeAt(int index)
{
    // Out-of-range indexes return null, as QLayout expects.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QSize ToolRowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        width += item->sizeHint().width();
        // The row is as tall as its tallest item.
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

// Zero width lets the window narrow past the items; the height still fits the tallest one.
QSize ToolRowLayout::minimumSize() const { return {0, sizeHint().height()}; }

void ToolRowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect inside = contentsRect();
    int x = inside.left();
    for (QLayoutItem* item : items_) {
        // Empty items, such as hidden widgets, take no room.
        if (item->isEmpty())
            continue;
        const int width = item->sizeHint().width();
        // x is never limited by the row's width, so items past the right edge are placed there and
        // cut off.
        item->setGeometry(QRect(x, inside.top(), width, inside.height()));
        x += width;
    }
}

} // namespace sveltra
