#pragma once
// What the viewer's text engine asks of the toolkit's text layout: how wide
// characters are in the font the text is shown in, how many display lines
// the layout makes of a text it breaks itself, and where a step by word
// leads. One measure stands for one font. Plain C++.

#include "viewer/TextLines.h"
#include "viewer/WrapBreaker.h"

#include <memory>
#include <string_view>

namespace sveltra {

class TextMeasure {
public:
    virtual ~TextMeasure() = default;

    // The line breaker's measures for every character it knows, in the
    // layout's 1/64 pixel; taken on first use and kept with the measure.
    virtual const GlyphMeasures& Glyphs() = 0;
    // A character's advance in pixels.
    virtual double Advance(char16_t c) = 0;
    // Where the first tab stop lies, in pixels: a tab alone on a line reaches it.
    virtual double FirstTabStop() = 0;

    // The display lines the layout makes of `text` at `width` pixels,
    // wrapping at word boundaries, or anywhere in a word wider than a line.
    virtual TextPosition LayoutRows(std::u16string_view text, double width) = 0;
    // A measure of the same font for a worker thread to lay out with alone.
    virtual std::unique_ptr<TextMeasure> ForThread() const = 0;

    // Where a step by word from `at` in `text` (one piece of a line) leads:
    // the previous or next word start, as the layout moves a caret.
    virtual TextPosition WordStep(std::u16string_view text, TextPosition at, bool forward) = 0;
};

} // namespace sveltra
