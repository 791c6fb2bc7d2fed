#include "qt/QtTextMeasure.h"

#include <QTextLayout>
#include <QTextOption>

namespace sveltra {

QtTextMeasure::QtTextMeasure(const QFont& font) : font_(font) {}

const GlyphMeasures& QtTextMeasure::Glyphs()
{
    if (!glyphs_)
        glyphs_ = std::make_unique<GlyphTable>(font_);
    return glyphs_->measures();
}

double QtTextMeasure::Advance(char16_t c)
{
    if (!metrics_)
        metrics_.emplace(font_);
    return metrics_->horizontalAdvance(QChar(c));
}

double QtTextMeasure::FirstTabStop() { return sveltra::FirstTabStop(font_); }

TextPosition QtTextMeasure::LayoutRows(std::u16string_view text, double width)
{
    QTextLayout layout(ToQString(text), font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    layout.endLayout();
    return layout.lineCount();
}

std::unique_ptr<TextMeasure> QtTextMeasure::ForThread() const
{
    // Qt's font engines are per thread, and a font's private data caches the
    // engines of the thread that used it last. Setting a property, even to
    // the value it has, gives the copy private data of its own.
    QFont own = font_;
    own.setWordSpacing(own.wordSpacing());
    return std::make_unique<QtTextMeasure>(own);
}

TextPosition QtTextMeasure::WordStep(std::u16string_view text, TextPosition at, bool forward)
{
    const QTextLayout words(ToQString(text), font_);
    return forward ? words.nextCursorPosition(int(at), QTextLayout::SkipWords)
                   : words.previousCursorPosition(int(at), QTextLayout::SkipWords);
}

} // namespace sveltra
