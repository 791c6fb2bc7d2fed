#pragma once
// Breaks one line of text into display lines the way Qt's text layout does
// with wrapping at word boundaries (or anywhere, for a word wider than the
// line), from per-character measures alone, so that a large text's display
// lines can be counted without laying any of it out. Only for lines whose
// every character KnownToLineBreaker() knows. Plain C++.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sveltra {

// Measures in 1/64 pixel, the unit of Qt's text layout, so sums come out
// exactly as the layout's own.
constexpr std::int32_t kTabAdvance = -1;
constexpr std::int32_t kNoAdvance = -2;

struct GlyphMeasures {
    // Per UTF-16 code: its advance; kTabAdvance for a tab, kNoAdvance for a
    // character the breaker does not know.
    const std::int32_t* advance = nullptr;
    const std::int32_t* overhang = nullptr; // per code: how far its glyph reaches past its advance, >= 0
    std::int32_t largestOverhang = 0;       // the font's own bound on overhangs
    std::int64_t tabStop = 80 * 64;
};

// What breaking a text needs that does not depend on the width, one bit per
// position of a larger text from `offset` on: whether a line may break
// before it, and whether one of the layout's runs of one script starts there.
// Kept, it spares finding them again at every width.
struct BreakBits {
    std::uint64_t* breaks = nullptr;
    std::uint64_t* runs = nullptr;
    std::size_t offset = 0;
};

class WrapBreaker {
public:
    explicit WrapBreaker(const GlyphMeasures& measures) : measures_(measures) {}

    // Sets `bits` for `text`, whose bits are all clear; false when `text`
    // holds a character the breaker does not know (the bits are then of no
    // use).
    bool Analyse(const char16_t* text, std::size_t size, const BreakBits& bits);

    // The display lines `text`, analysed into `bits`, takes at `width`; an
    // empty text takes one. With `starts`, each display line's first position
    // is appended to it.
    std::size_t Rows(const char16_t* text, std::size_t size, const BreakBits& bits, std::int64_t width,
                     std::vector<std::size_t>* starts = nullptr) const;

    // Both in one; 0 when `text` is not one the breaker handles.
    std::size_t Rows(const char16_t* text, std::size_t size, std::int64_t width,
                     std::vector<std::size_t>* starts = nullptr);

private:
    struct Row {
        std::size_t length = 0; // characters of the row, trailing spaces included
        std::int64_t width = 0; // the width the layout gives its text
    };
    Row LayOutRow(const char16_t* text, std::size_t size, const BreakBits& bits, std::size_t from,
                  std::int64_t width, bool anywhere) const;
    // The glyph whose overhang the layout weighs when a word does not fit.
    char16_t GlyphBefore(const char16_t* text, std::size_t size, const BreakBits& bits, std::size_t wordStart,
                         std::size_t wordEnd) const;

    const GlyphMeasures& measures_;
    std::vector<std::uint32_t> breaks_;
    std::vector<std::uint32_t> runStarts_;
    std::vector<std::uint64_t> ownBreaks_;
    std::vector<std::uint64_t> ownRuns_;
};

} // namespace sveltra
