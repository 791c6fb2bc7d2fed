/*
 * Builds, once per font, tables of advance and right overhang in 1/64 pixel for each UTF-16 code
 * unit the line breaker knows, and hands them to the breaker as a GlyphMeasures whose pointers
 * lead into the table's own vectors. The tab gets a marker in place of an advance; its width comes
 * from the first tab stop, measured separately.
 */
#include "qt/GlyphTable.h"

#include "viewer/LineBreakRules.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace sveltra {

namespace {

// Qt's layout measures in 1/64 pixel and rounds to it.
std::int32_t ToLayoutUnits(qreal pixels) { return std::int32_t(std::llround(pixels * 64)); }

} // namespace

qreal FirstTabStop(const QFont& font)
{
    // A lone tab on one unwrapped line, with trailing spaces kept so that the tab counts in the
    // line's advance; the huge width keeps the stop from being cut short.
    QTextLayout tab(QStringLiteral("\t"), font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    tab.setTextOption(option);
    tab.beginLayout();
    QTextLine line = tab.createLine();
    line.setLineWidth(1e6);
    tab.endLayout();
    return line.horizontalAdvance();
}

GlyphTable::GlyphTable(const QFont& font) : advance_(0x10000, kNoAdvance), overhang_(0x10000, 0)
{
    const QFontMetricsF metrics(font);
    advance_[u'\t'] = kTabAdvance;
    for (char32_t code = 0; code < 0x10000; ++code) {
        const auto c = char16_t(code);
        if (!KnownToLineBreaker(c) || c == u'\t')
            continue;
        advance_[c] = ToLayoutUnits(metrics.horizontalAdvance(QChar(c)));
        // A negative right bearing means the glyph reaches past its advance: a bearing of -1.5 px
        // gives an overhang of 96 units, and a positive one gives 0.
        overhang_[c] = std::max(0, -ToLayoutUnits(metrics.rightBearing(QChar(c))));
    }
    // measures_ points into the vectors, so a copy would point into the source's storage; copying
    // is deleted for this reason.
    measures_.advance = advance_.data();
    measures_.overhang = overhang_.data();
    measures_.largestOverhang = std::max(0, -ToLayoutUnits(metrics.minRightBearing()));
    // At least one unit, so a tab stop is never zero wide.
    measures_.tabStop = std::max<std::int64_t>(1, ToLayoutUnits(FirstTabStop(font)));
}

} // namespace sveltra
