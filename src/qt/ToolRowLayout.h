#pragma once
// A tool bar's row: its items side by side from the left, each as wide as
// it asks to be, whatever room the row has. Items past the right edge are
// cut off by it rather than squeezed, so a label always shows its whole
// text, and the row never holds its window wider than the user makes it.

#include <QLayout>
#include <QList>

namespace sveltra {

class ToolRowLayout : public QLayout {
public:
    explicit ToolRowLayout(QWidget* parent = nullptr) : QLayout(parent) {}
    ~ToolRowLayout() override;

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> items_;
};

} // namespace sveltra
