#include "viewer/WrapBreaker.h"

#include "viewer/LineBreakRules.h"

#include <algorithm>
#include <bit>

namespace sveltra {

namespace {

bool Bit(const std::uint64_t* bits, std::size_t at) { return (bits[at >> 6] >> (at & 63)) & 1; }
void SetBit(std::uint64_t* bits, std::size_t at) { bits[at >> 6] |= std::uint64_t(1) << (at & 63); }

// The last set bit at or before `at`; the first position always has one.
std::size_t SetBitAtOrBefore(const std::uint64_t* bits, std::size_t at)
{
    std::size_t word = at >> 6;
    std::uint64_t w = bits[word] & (~std::uint64_t(0) >> (63 - (at & 63)));
    while (w == 0)
        w = bits[--word];
    return (word << 6) + 63 - std::size_t(std::countl_zero(w));
}

// The first set bit after `at`, or `end` when there is none before it.
std::size_t SetBitAfter(const std::uint64_t* bits, std::size_t at, std::size_t end)
{
    for (std::size_t i = at + 1; i < end; ++i) {
        if ((i & 63) == 0) {
            while (i + 64 <= end && bits[i >> 6] == 0)
                i += 64;
            if (i >= end)
                break;
        }
        if (Bit(bits, i))
            return i;
    }
    return end;
}

} // namespace

bool WrapBreaker::Analyse(const char16_t* text, std::size_t size, const BreakBits& bits)
{
    // The bits start cleared: each position is analysed once.
    if (!FindBreakOpportunities(text, size, breaks_, runStarts_))
        return false;
    for (const std::uint32_t at : breaks_)
        SetBit(bits.breaks, bits.offset + at);
    for (const std::uint32_t start : runStarts_)
        SetBit(bits.runs, bits.offset + start);
    return true;
}

std::size_t WrapBreaker::Rows(const char16_t* text, std::size_t size, std::int64_t width,
                              std::vector<std::size_t>* starts)
{
    ownBreaks_.assign(size / 64 + 1, 0);
    ownRuns_.assign(size / 64 + 1, 0);
    const BreakBits bits{ownBreaks_.data(), ownRuns_.data(), 0};
    if (!Analyse(text, size, bits))
        return 0;
    return Rows(text, size, bits, width, starts);
}

std::size_t WrapBreaker::Rows(const char16_t* text, std::size_t size, const BreakBits& bits, std::int64_t width,
                              std::vector<std::size_t>* starts) const
{
    if (size == 0) {
        if (starts)
            starts->push_back(0);
        return 1;
    }
    std::size_t rows = 0;
    for (std::size_t from = 0; from < size;) {
        if (starts)
            starts->push_back(from);
        Row row = LayOutRow(text, size, bits, from, width, false);
        // A row wider than the line holds a word that fits no line: the
        // layout lays that row out again breaking between any characters.
        if (row.width > width)
            row = LayOutRow(text, size, bits, from, width, true);
        from += row.length;
        ++rows;
    }
    return rows;
}

// The layout remembers the glyph before the last stretch of the word it
// measures (a word crossing runs is measured run by run), looked up by its
// place in its own run among the glyphs of the word's run: the glyph itself
// when both are in one run, some other glyph, or none, when they are not.
// With none, the word's own last glyph counts.
char16_t WrapBreaker::GlyphBefore(const char16_t* text, std::size_t size, const BreakBits& bits,
                                  std::size_t wordStart, std::size_t wordEnd) const
{
    // Where the run holding position `at` starts.
    const auto runStart = [&bits](std::size_t at) { return SetBitAtOrBefore(bits.runs, bits.offset + at) - bits.offset; };
    const std::size_t lastRun = runStart(wordEnd - 1);
    const std::size_t stretch = std::max(wordStart, lastRun);
    if (stretch == 0)
        return 0;
    const std::size_t before = stretch - 1;
    const std::size_t beforeRun = runStart(before);
    if (beforeRun == lastRun)
        return text[before];
    const std::size_t index = before - beforeRun;
    const std::size_t runEnd = SetBitAfter(bits.runs, bits.offset + lastRun, bits.offset + size) - bits.offset;
    return index < runEnd - lastRun ? text[lastRun + index] : 0;
}

// One display line from `from`, as the layout builds it: words (runs up to
// the next break opportunity) are taken while the line so far, the spaces
// before the word, the word and its last glyph's overhang fit the width; the
// first word is always taken. Spaces after the last word hang past the edge
// and end the row with it. A tab advances to the next tab stop and counts
// like a word of that width.
WrapBreaker::Row WrapBreaker::LayOutRow(const char16_t* text, std::size_t size, const BreakBits& bits,
                                        std::size_t from, std::int64_t width, bool anywhere) const
{
    const std::int32_t* advance = measures_.advance;
    const std::int32_t* overhang = measures_.overhang;
    std::int64_t lineWidth = 0;
    std::size_t lineLength = 0;
    std::int64_t spaceWidth = 0;
    std::size_t spaceLength = 0;

    // Takes the pending spaces and `word` into the line, unless the line has
    // text already and they would not fit.
    const auto takes = [&](std::int64_t wordWidth, std::size_t wordLength, std::int64_t wordOverhang) {
        if (lineLength > 0 && lineWidth + spaceWidth + wordWidth + wordOverhang > width)
            return false;
        lineWidth += spaceWidth + wordWidth;
        lineLength += spaceLength + wordLength;
        spaceWidth = 0;
        spaceLength = 0;
        return true;
    };
    // The row's width counts the overhang of the glyph it ends on, when it
    // ends on a glyph of a word.
    const auto finished = [&](std::int64_t endOverhang) {
        return Row{lineLength + spaceLength, lineWidth + endOverhang};
    };

    std::int64_t lastWordOverhang = 0;
    std::size_t at = from;
    while (at < size) {
        const char16_t c = text[at];
        if (c == u'\t') {
            if (!takes(0, 0, 0))
                return finished(0);
            const std::int64_t x = lineWidth + spaceWidth;
            spaceWidth += (x / measures_.tabStop + 1) * measures_.tabStop - x;
            ++spaceLength;
            ++at;
            if (!takes(0, 0, 0))
                return finished(0);
            continue;
        }
        if (IsWordSpace(c)) {
            for (; at < size && IsWordSpace(text[at]); ++at) {
                spaceWidth += advance[text[at]];
                ++spaceLength;
            }
            // Spaces wider than the whole line end it, all of them with it.
            if (spaceWidth > width)
                return finished(0);
            continue;
        }
        std::int64_t wordWidth = 0;
        const std::size_t wordStart = at;
        do {
            wordWidth += advance[text[at]];
            ++at;
        } while (!anywhere && at < size && text[at] != u'\t' && !IsWordSpace(text[at]) && !Bit(bits.breaks, bits.offset + at));
        const char16_t last = text[at - 1];
        // The layout looks at the overhang only where it might matter.
        const std::int64_t wordOverhang =
            lineWidth + spaceWidth + wordWidth + measures_.largestOverhang > width ? overhang[last] : 0;
        if (!takes(wordWidth, at - wordStart, wordOverhang)) {
            const char16_t before = GlyphBefore(text, size, bits, wordStart, at);
            return finished(before ? overhang[before] : overhang[last]);
        }
        lastWordOverhang = overhang[last];
        if (at == size)
            return finished(lastWordOverhang);
    }
    return finished(0);
}

} // namespace sveltra
