/*
 * Draws group boxes that have no check box itself: an etched frame whose top line runs through the
 * middle of the caption, with the caption indented from the left and painted over the frame.
 * subControlRect gives the frame, label and contents rectangles, and drawComplexControl paints
 * through those same rectangles, so that layout and painting agree. Any other control, part or
 * option goes to the proxied style.
 */
#include "qt/GroupBoxStyle.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace sveltra {

namespace {

// The caption starts this far in from the frame's left edge.
constexpr int kCaptionIndent = 8;

bool IsPlainGroupBox(QStyle::ComplexControl control, const QStyleOptionComplex* option)
{
    // A checkable box, or an option of another type, keeps the base style's look.
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    return control == QStyle::CC_GroupBox && box && !(box->subControls & QStyle::SC_GroupBoxCheckBox);
}

// The frame's top line: through the middle of the caption, or the box's top
// edge when there is no caption.
int FrameTop(const QStyleOptionGroupBox& box)
{
    return box.text.isEmpty() ? 0 : box.fontMetrics.height() / 2;
}

} // namespace

QRect GroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                    const QWidget* widget) const
{
    if (!IsPlainGroupBox(control, option))
        return QProxyStyle::subControlRect(control, option, part, widget);
    const auto& box = *qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    const QRect all = box.rect;
    const int textHeight = box.fontMetrics.height();
    switch (part) {
    case SC_GroupBoxFrame:
        return all.adjusted(0, FrameTop(box), 0, 0);
    case SC_GroupBoxLabel:
        if (box.text.isEmpty())
            return {};
        // As wide as the caption's text and as high as the font, at the box's top edge.
        return {all.left() + kCaptionIndent, all.top(), box.fontMetrics.horizontalAdvance(box.text), textHeight};
    case SC_GroupBoxContents:
        // Contents sit 2 px inside the frame, and below the caption's full height when there is a
        // caption.
        return all.adjusted(2, box.text.isEmpty() ? 2 : textHeight, -2, -2);
    default:
        return QProxyStyle::subControlRect(control, option, part, widget);
    }
}

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    if (!IsPlainGroupBox(control, option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto& box = *qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (box.subControls & SC_GroupBoxFrame) {
        // An etched line: a shadow line with a light one just inside it.
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        // Sunken, with a line width of 1 and no middle line.
        qDrawShadeRect(painter, frame, box.palette, true, 1, 0);
    }
    if ((box.subControls & SC_GroupBoxLabel) && !box.text.isEmpty()) {
        const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
        // Filling the caption with the window brush first breaks the frame line behind the text.
        painter->fillRect(caption, box.palette.window());
        // With its own text colour the pen carries it, and NoRole keeps drawItemText from painting
        // over it in a palette colour; otherwise WindowText is used.
        const QPalette::ColorRole role = box.textColor.isValid() ? QPalette::NoRole : QPalette::WindowText;
        if (box.textColor.isValid())
            painter->setPen(box.textColor);
        drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box.palette,
                     box.state & State_Enabled, box.text, role);
    }
}

} // namespace sveltra
