#pragma once
// The viewer's text measures in a GDI font: every character's advance taken
// once from the font, and display lines broken from those advances alone,
// so that the text view draws each character at the place measured here.

#include "viewer/TextMeasure.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace sveltra::win32 {

class GdiTextMeasure final : public TextMeasure {
public:
    // The advances of `font` as `dc` draws it.
    GdiTextMeasure(HDC dc, HFONT font);

    const GlyphMeasures& Glyphs() override { return table_->measures; }
    double Advance(char16_t c) override { return table_->advances[c]; }
    double FirstTabStop() override { return table_->tabStop; }
    TextPosition LayoutRows(std::u16string_view text, double width) override;
    std::unique_ptr<TextMeasure> ForThread() const override;
    TextPosition WordStep(std::u16string_view text, TextPosition at, bool forward) override;

    // Where the display lines of `text` at `width` pixels start, as
    // LayoutRows counts them: each takes the words that fit, spaces hang past
    // the edge, and a word wider than a line breaks where the line ends.
    std::vector<TextPosition> RowStarts(std::u16string_view text, double width) const;
    int AdvanceOf(char16_t c) const { return table_->advances[c]; }
    int TabStop() const { return table_->tabStop; }

private:
    // Read only once made, so any thread may share it.
    struct Table {
        std::vector<int> advances; // per UTF-16 code, in pixels
        int tabStop = 64;
        std::vector<std::int32_t> glyphAdvances; // the line breaker's, in 1/64 pixel
        std::vector<std::int32_t> overhangs;
        GlyphMeasures measures;
    };
    explicit GdiTextMeasure(std::shared_ptr<const Table> table) : table_(std::move(table)) {}

    std::shared_ptr<const Table> table_;
};

} // namespace sveltra::win32
