// Display lines counted with wrapping on, through a font of fixed-width
// letters: every known character is 8 pixels wide, so where a line wraps
// can be worked out by hand.

#include "viewer/WrapMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace sveltra {
namespace {

constexpr std::int32_t kCharUnits = 8 * 64;

class FixedWidthMeasure final : public TextMeasure {
public:
    explicit FixedWidthMeasure(std::atomic<int>& layouts) : layouts_(layouts)
    {
        advance_.assign(0x10000, kNoAdvance);
        overhang_.assign(0x10000, 0);
        for (char16_t c = u' '; c < 0x7F; ++c)
            advance_[c] = kCharUnits;
        advance_[u'\t'] = kTabAdvance;
        glyphs_.advance = advance_.data();
        glyphs_.overhang = overhang_.data();
        glyphs_.tabStop = 80 * 64;
    }
    const GlyphMeasures& Glyphs() override { return glyphs_; }
    double Advance(char16_t) override { return 8; }
    double FirstTabStop() override { return 80; }
    // Characters the breaker does not know come here: as many rows as
    // needed at 8 pixels a character, wrapped anywhere.
    TextPosition LayoutRows(std::u16string_view text, double width) override
    {
        ++layouts_;
        const auto perRow = std::max<TextPosition>(1, TextPosition(width / 8));
        return std::max<TextPosition>(1, (TextPosition(text.size()) + perRow - 1) / perRow);
    }
    std::unique_ptr<TextMeasure> ForThread() const override { return std::make_unique<FixedWidthMeasure>(layouts_); }
    TextPosition WordStep(std::u16string_view, TextPosition at, bool) override { return at; }

private:
    std::atomic<int>& layouts_;
    std::vector<std::int32_t> advance_;
    std::vector<std::int32_t> overhang_;
    GlyphMeasures glyphs_;
};

// Counts at `width` to the end and makes the count the map.
void Count(WrapMap& map, double width)
{
    map.startCounting(width);
    while (!map.countUntil(std::chrono::steady_clock::time_point::max())) {
    }
    map.finishCounting();
}

std::u16string Words(int count)
{
    std::u16string line;
    for (int i = 0; i < count; ++i)
        line += i ? u" abcdefg" : u"abcdefg";
    return line;
}

TEST(WrapMapTest, RowsOfEachLineAtAWidth)
{
    // Words of 7 letters and a space: 64 pixels each, so three words fit in
    // 200 pixels (the third ends at 184) and a fourth does not.
    TextLines lines;
    lines.setText(Words(10) + u"\n\nabc\n" + Words(3) + u"\n" + std::u16string(60, u'x'));
    std::atomic<int> layouts = 0;
    WrapMap map(lines);
    map.setMeasure(std::make_unique<FixedWidthMeasure>(layouts), 16);
    Count(map, 200);
    ASSERT_TRUE(map.countedFor(200));
    // 10 words take 4 rows; empty and short lines one; a 60-letter word is
    // broken anywhere, 25 letters a row.
    const std::vector<TextPosition> rows = {4, 1, 1, 1, 3};
    TextPosition first = 0;
    for (TextPosition line = 0; line < lines.lineCount(); ++line) {
        EXPECT_EQ(map.rowsOfLine(line), rows[std::size_t(line)]) << "line " << line;
        EXPECT_EQ(map.firstRow(line), first);
        EXPECT_EQ(map.lineOfRow(first + rows[std::size_t(line)] - 1), line);
        first += rows[std::size_t(line)];
    }
    EXPECT_EQ(map.rowCount(), first);
    // The breaker knew every character; the layout was never asked.
    EXPECT_EQ(layouts.load(), 0);

    const WrapMap::Row third = map.rowAt(2);
    EXPECT_EQ(third.line, 0);
    EXPECT_EQ(third.lineInPiece, 2);
    EXPECT_EQ(map.rowAt(1000).line, lines.lineCount() - 1); // kept within the text

    // Another width is another count.
    Count(map, 1000);
    EXPECT_FALSE(map.countedFor(200));
    EXPECT_EQ(map.rowCount(), 5);
}

TEST(WrapMapTest, ALineWithACharacterTheBreakerDoesNotKnowIsLaidOut)
{
    TextLines lines;
    lines.setText(u"\u4E00" + std::u16string(49, u'x') + u"\nshort");
    std::atomic<int> layouts = 0;
    WrapMap map(lines);
    map.setMeasure(std::make_unique<FixedWidthMeasure>(layouts), 16);
    Count(map, 80); // 10 characters a row
    EXPECT_EQ(map.rowsOfLine(0), 5);
    EXPECT_EQ(map.rowsOfLine(1), 1);
    EXPECT_EQ(layouts.load(), 1);
}

TEST(WrapMapTest, ALargeTextCountedOnWorkersGivesTheSameRows)
{
    // Past the size from which workers count; every fourth line has a
    // character only the layout knows, so workers lay out too.
    std::u16string text;
    TextPosition expected = 0;
    for (int line = 0; line < 5000; ++line) {
        if (line % 4 == 3) {
            text += u"\u4E00" + std::u16string(79, u'y') + u"\n"; // 80 characters: 4 rows of 25
            expected += 4;
        } else {
            text += Words(10) + u"\n";
            expected += 4;
        }
    }
    text += u"end";
    expected += 1;
    ASSERT_GE(text.size(), std::size_t(1) << 18);
    TextLines lines;
    lines.setText(std::move(text));
    std::atomic<int> layouts = 0;
    WrapMap map(lines);
    map.setMeasure(std::make_unique<FixedWidthMeasure>(layouts), 16);
    Count(map, 200);
    EXPECT_EQ(map.rowCount(), expected);
    EXPECT_EQ(layouts.load(), 1250);
    EXPECT_EQ(map.lineOfRow(expected - 1), 5000);
}

TEST(WrapMapTest, EstimatedWidthGoesToTabStops)
{
    TextLines lines;
    lines.setText(u"ab\tc");
    std::atomic<int> layouts = 0;
    WrapMap map(lines);
    map.setMeasure(std::make_unique<FixedWidthMeasure>(layouts), 16);
    EXPECT_EQ(map.estimateWidth(lines.lineText(0)), 88.0);
}

} // namespace
} // namespace sveltra
