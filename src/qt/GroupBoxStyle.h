#pragma once
// Group boxes drawn the way the window definitions assume: the caption sits
// on the frame's top line, which runs through the middle of the caption's
// text, so the frame starts where the definition places the box. Every
// other control is left to the style underneath.

#include <QProxyStyle>

namespace sveltra {

class GroupBoxStyle : public QProxyStyle {
public:
    // Takes ownership of `base`, as QProxyStyle does.
    explicit GroupBoxStyle(QStyle* base = nullptr) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
};

} // namespace sveltra
