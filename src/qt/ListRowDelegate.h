#pragma once
// Draws the entries of the folder and file lists at a fixed entry height,
// each indented by the level stored in its IndentRole.

#include <QStyledItemDelegate>

namespace sveltra {

class ListRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int IndentRole = Qt::UserRole + 1;
    static constexpr int IndentStep = 8;

    explicit ListRowDelegate(QObject* parent = nullptr);

    int RowHeight() const { return rowHeight_; }
    void SetRowHeight(int height) { rowHeight_ = height; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    int rowHeight_ = 16;
};

} // namespace sveltra
