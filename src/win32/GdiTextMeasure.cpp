#include "win32/GdiTextMeasure.h"

#include "viewer/CharacterClasses.h"
#include "viewer/LineBreakRules.h"

#include <algorithm>
#include <cmath>

namespace sveltra::win32 {

namespace {

bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

// Ideographs and syllables break anywhere; other text after its spaces.
bool BreaksAround(char16_t c) { return c >= 0x2E80 && (c < 0xD800 || c >= 0xF900) && c < 0xFF61; }

bool InWord(char16_t c) { return IsLetterOrNumber(c) || IsMark(c) || c == u'_'; }

} // namespace

GdiTextMeasure::GdiTextMeasure(HDC dc, HFONT font)
{
    auto table = std::make_shared<Table>();
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Every code's advance at once: what is measured here is what is drawn,
    // each character placed by these same figures.
    table->advances.assign(0x10000, 0);
    if (!GetCharWidth32W(dc, 0, 0xFFFF, table->advances.data())) {
        for (UINT c = 0; c <= 0xFFFF; ++c) {
            SIZE size{};
            const wchar_t one = wchar_t(c);
            GetTextExtentPoint32W(dc, &one, 1, &size);
            table->advances[c] = size.cx;
        }
    }
    SelectObject(dc, old);
    table->tabStop = 8 * std::max<int>(1, metrics.tmAveCharWidth);

    // GDI draws no glyph past its advance into the next one's place that
    // wrapping would have to allow for: no overhangs.
    table->glyphAdvances.assign(0x10000, kNoAdvance);
    table->overhangs.assign(0x10000, 0);
    for (char32_t code = 0; code < 0x10000; ++code) {
        const auto c = char16_t(code);
        if (KnownToLineBreaker(c) && c != u'\t')
            table->glyphAdvances[c] = table->advances[c] * 64;
    }
    table->glyphAdvances[u'\t'] = kTabAdvance;
    table->measures.advance = table->glyphAdvances.data();
    table->measures.overhang = table->overhangs.data();
    table->measures.largestOverhang = 0;
    table->measures.tabStop = std::int64_t(table->tabStop) * 64;
    table_ = std::move(table);
}

std::unique_ptr<TextMeasure> GdiTextMeasure::ForThread() const
{
    return std::unique_ptr<TextMeasure>(new GdiTextMeasure(table_));
}

TextPosition GdiTextMeasure::LayoutRows(std::u16string_view text, double width)
{
    return TextPosition(RowStarts(text, width).size());
}

std::vector<TextPosition> GdiTextMeasure::RowStarts(std::u16string_view text, double width) const
{
    const std::vector<int>& advances = table_->advances;
    const int tabStop = table_->tabStop;
    const auto limit = std::int64_t(std::floor(width));
    // Where a display line may start: by the shared rules where they know
    // every character, else after spaces and around ideographs.
    std::vector<std::uint32_t> breaks;
    std::vector<std::uint32_t> runs;
    if (!FindBreakOpportunities(text.data(), text.size(), breaks, runs)) {
        breaks.clear();
        for (std::size_t i = 1; i < text.size(); ++i) {
            const char16_t before = text[i - 1];
            const char16_t c = text[i];
            if (c != u' ' && (before == u' ' || BreaksAround(before) || BreaksAround(c)))
                breaks.push_back(std::uint32_t(i));
        }
    }

    std::vector<TextPosition> rows{0};
    std::size_t rowStart = 0;
    std::size_t nextBreak = 0;
    std::size_t lastBreak = 0; // the last opportunity passed, or 0
    std::int64_t x = 0;
    for (std::size_t i = 0; i < text.size();) {
        while (nextBreak < breaks.size() && breaks[nextBreak] <= i)
            lastBreak = breaks[nextBreak++];
        const char16_t c = text[i];
        if (c == u' ') {
            x += advances[c];
            ++i;
            continue;
        }
        const std::int64_t next = c == u'\t' ? (x / tabStop + 1) * tabStop : x + advances[c];
        if (next > limit && i > rowStart) {
            std::size_t cut = lastBreak > rowStart ? lastBreak : i;
            if (IsLowSurrogate(text[cut]) && cut - 1 > rowStart)
                --cut;
            rows.push_back(TextPosition(cut));
            rowStart = cut;
            x = 0;
            for (std::size_t k = rowStart; k < i; ++k)
                x = text[k] == u'\t' ? (x / tabStop + 1) * tabStop : x + advances[text[k]];
            continue;
        }
        x = next;
        ++i;
    }
    return rows;
}

TextPosition GdiTextMeasure::WordStep(std::u16string_view text, TextPosition at, bool forward)
{
    // To the start of the next word, or of this or the previous one.
    auto i = std::size_t(at);
    if (forward) {
        while (i < text.size() && InWord(text[i]))
            ++i;
        while (i < text.size() && !InWord(text[i]))
            ++i;
        return TextPosition(i);
    }
    while (i > 0 && !InWord(text[i - 1]))
        --i;
    while (i > 0 && InWord(text[i - 1]))
        --i;
    return TextPosition(i);
}

} // namespace sveltra::win32
