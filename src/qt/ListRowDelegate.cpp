/*
 * Widens each row's size hint and shifts its drawing right by IndentStep pixels per IndentRole
 * level, so level 2 moves it 16 px. The height is always rowHeight_, whatever the base delegate
 * asks; an item without IndentRole reads as level 0.
 */
#include "qt/ListRowDelegate.h"

namespace sveltra {

ListRowDelegate::ListRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setWidth(size.width() + index.data(IndentRole).toInt() * IndentStep);
    size.setHeight(rowHeight_);
    return size;
}

void ListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QStyleOptionViewItem indented(option);
    indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * IndentStep);
    QStyledItemDelegate::paint(painter, indented, index);
}

} // namespace sveltra
