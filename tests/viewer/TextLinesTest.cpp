// The viewer's line index on its own, without a window: how line ends are
// read, which line a position is on, and where a long line is cut into
// pieces.

#include "viewer/TextLines.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sveltra {
namespace {

// The text TextLines should hold: every kind of break becomes one LF, so lines joined by LF
// reproduce it.
std::u16string Joined(const std::vector<std::u16string>& lines)
{
    std::u16string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i ? u"\n" : u"") + lines[i];
    return joined;
}

struct LineEndsCase {
    const char* name;
    std::u16string given;
    std::vector<std::u16string> lines;
    TextPosition longest;
};

TEST(TextLinesTest, LineEnds)
{
    const std::vector<LineEndsCase> cases = {
        {"empty", u"", {u""}, 0},
        {"no break", u"abc", {u"abc"}, 0},
        {"LF, last line empty", u"a\nbc\n", {u"a", u"bc", u""}, 1},
        {"CR LF", u"ab\r\nc\r\n", {u"ab", u"c", u""}, 0},
        {"lone CR", u"a\rbcd", {u"a", u"bcd"}, 1},
        {"LF CR is two breaks", u"a\n\rb", {u"a", u"", u"b"}, 0},
        {"CR CR LF is two breaks", u"x\r\r\ny", {u"x", u"", u"y"}, 0},
        {"line and paragraph separators", u"a\u2028bb\u2029c", {u"a", u"bb", u"c"}, 1},
        {"only breaks", u"\n\r\n\r\u2029", {u"", u"", u"", u"", u""}, 0},
        {"first of the longest", u"ab\r\nabc\rxyz\n", {u"ab", u"abc", u"xyz", u""}, 1},
        {"longest last", u"a\r\nbb", {u"a", u"bb"}, 1},
        {"U+2027 and U+202A end no line", u"a\u2027b\u202Ac", {u"a\u2027b\u202Ac"}, 0},
    };
    for (const LineEndsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A text handed over is reworked where it lies: held once, never copied.
        std::u16string handed = c.given;
        // A short string lives inside the object and gets a new address when moved; reserving 64
        // forces a heap buffer that the move hands over.
        handed.reserve(64); // past the short-string buffer, so a move keeps it
        const char16_t* buffer = handed.data();
        TextLines text;
        text.setText(std::move(handed));
        // The same address after setText shows the breaks were rewritten in the handed buffer
        // rather than in a copy.
        EXPECT_EQ(text.chars(), buffer);

        EXPECT_EQ(text.text(), Joined(c.lines));
        ASSERT_EQ(text.lineCount(), TextPosition(c.lines.size()));
        EXPECT_EQ(text.longestLine(), c.longest);
        TextPosition start = 0;
        for (TextPosition line = 0; line < text.lineCount(); ++line) {
            const std::u16string& expected = c.lines[std::size_t(line)];
            EXPECT_EQ(text.lineText(line), expected);
            EXPECT_EQ(text.lineStart(line), start);
            EXPECT_EQ(text.lineEnd(line), start + TextPosition(expected.size()));
            // Every position from the line's start to its break is on it.
            for (TextPosition position = start; position <= text.lineEnd(line); ++position)
                EXPECT_EQ(text.lineOf(position), line) << "position " << position;
            // Each break is one LF in the held text, so the next line starts one past this line's
            // end, even where the input had CR LF.
            start += TextPosition(expected.size()) + 1;
        }
    }
}

TEST(TextLinesTest, PositionsAtLineBoundaries)
{
    struct Case {
        const char* name;
        std::u16string given;
        TextPosition position;
        TextPosition lineOf;   // the line the position is on
        TextPosition lineFrom; // the first line starting there or later
    };
    const std::u16string text = u"ab\n\ncd"; // lines start at 0, 3 and 4
    const std::vector<Case> cases = {
        {"empty text", u"", 0, 0, 0},
        {"start of the text", text, 0, 0, 0},
        {"inside a line", text, 1, 0, 1},
        {"on a line's break", text, 2, 0, 1},
        {"an empty line", text, 3, 1, 1},
        {"after an empty line", text, 4, 2, 2},
        {"end of the text", text, 6, 2, 3},
        {"after a last break", u"a\r\n", 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines lines;
        lines.setText(c.given);
        EXPECT_EQ(lines.lineOf(c.position), c.lineOf);
        EXPECT_EQ(lines.lineFrom(c.position), c.lineFrom);
    }
}

// In these cases a line over 4096 units is cut into pieces of at most 4096, preferably just after
// a nearby space. No cut splits a surrogate pair or leaves a mark at the start of a piece.
TEST(TextLinesTest, LongLinesInPieces)
{
    struct Case {
        const char* name;
        std::u16string line;
        std::vector<TextPosition> starts; // from the line's start
    };
    const auto xs = [](std::size_t n) { return std::u16string(n, u'x'); };
    // With the space at 4000 the cut falls after it, at 4001, and the next at 4001 + 4096 = 8097.
    // A space at 3800 lies too far back, so the cut is made at 4096. A pair or a mark at 4096
    // moves the cut back one, to 4095.
    const std::vector<Case> cases = {
        {"one full piece", xs(4096), {0}},
        {"one character over", xs(4097), {0, 4096}},
        {"no space at all", xs(9000), {0, 4096, 8192}},
        {"after a space near the limit", xs(4000) + u" " + xs(5000), {0, 4001, 8097}},
        {"a space too far back", xs(3800) + u" " + xs(1000), {0, 4096}},
        {"not inside a surrogate pair", xs(4095) + u"\U0001F600" + xs(100), {0, 4095}},
        {"not before a mark", xs(4096) + u"\u0301" + xs(100), {0, 4095}},
        {"not before a spacing mark", xs(4096) + u"\u093E" + xs(100), {0, 4095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The long line between two short ones, so that its pieces are found
        // in text positions, not line positions.
        TextLines text;
        text.setText(u"short\n" + c.line + u"\nend");
        // Length of "short\n", where the long line starts.
        const TextPosition offset = 6;
        const TextPosition end = offset + TextPosition(c.line.size());
        const auto count = TextPosition(c.starts.size());
        EXPECT_EQ(text.pieceCount(0), 1);
        EXPECT_EQ(text.pieceCount(2), 1);
        ASSERT_EQ(text.pieceCount(1), count);

        std::vector<TextPosition> cut;
        // cutIntoPieces reports piece starts as text positions for the range offset to end.
        text.cutIntoPieces(offset, end, cut);
        ASSERT_EQ(TextPosition(cut.size()), count);
        for (TextPosition index = 0; index < count; ++index) {
            const TextPosition start = offset + c.starts[std::size_t(index)];
            // A piece ends where the next starts; the last piece ends at the line's end.
            const TextPosition pieceEnd = index + 1 < count ? offset + c.starts[std::size_t(index) + 1] : end;
            EXPECT_EQ(cut[std::size_t(index)], start);
            const TextLines::Piece piece = text.pieceAt(1, index);
            EXPECT_EQ(piece.start, start);
            EXPECT_EQ(piece.end, pieceEnd);
            EXPECT_EQ(piece.index, index);
            EXPECT_EQ(text.pieceOf(1, start).index, index);
            // pieceOf maps both the first and the last position of each piece back to that piece.
            EXPECT_EQ(text.pieceOf(1, pieceEnd - 1).index, index);
        }
        // The line's end, where its break sits, belongs to the last piece.
        EXPECT_EQ(text.pieceOf(1, end).index, count - 1);
    }
}

} // namespace
} // namespace sveltra
