#pragma once
// The viewer's text measures in a Qt font: advances from its metrics, the
// line breaker's table, display lines and word steps from Qt's own layout.

#include "qt/GlyphTable.h"
#include "viewer/TextMeasure.h"

#include <QFont>
#include <QFontMetricsF>

#include <memory>
#include <optional>

namespace sveltra {

class QtTextMeasure final : public TextMeasure {
public:
    // `font` as the text is laid out in.
    explicit QtTextMeasure(const QFont& font);

    const GlyphMeasures& Glyphs() override;
    double Advance(char16_t c) override;
    double FirstTabStop() override;
    TextPosition LayoutRows(std::u16string_view text, double width) override;
    std::unique_ptr<TextMeasure> ForThread() const override;
    TextPosition WordStep(std::u16string_view text, TextPosition at, bool forward) override;

private:
    QFont font_;
    // Made on first use, on the thread that measures: a measure made for a
    // worker touches no font engine on the thread that made it.
    std::optional<QFontMetricsF> metrics_;
    std::unique_ptr<GlyphTable> glyphs_;
};

// `text` as a QString of its own.
inline QString ToQString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
}

} // namespace sveltra
