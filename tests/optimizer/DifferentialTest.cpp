// The real optimizer and the window's line list against the literal rules,
// on random texts rich in the bytes and markers the rules look at.

#include "optimizer/KeepingRules.h"
#include "optimizer/LineEnds.h"
#include "optimizer/LineList.h"
#include "LiteralOptimizer.h"
#include "TextInput.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/OptimizeInPieces.h"
#include "FlagNames.h"
#include "TestSupport.h"
#include "optimizer/TextRules.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sveltra::test {
namespace {

using namespace std::string_literals;

// Pieces that random texts are made of: markers whole and in part, every kind
// of line end and blank, NUL, the no-break space, and words of every length
// so that the sixteen-byte block paths see spaces and line ends at every offset.
const std::string kPieces[] = {
    " ", " ", " ", "  ", "   ", "\t", "\r", "\n", "\r\n", "\r\n", "\n\r", "\0"s, "\xA0", "\x0B", "\x1F",
    "<!--", "-->", "<!-->", "<!", "--", "-", ">", "<", "!", "> <", "><",
    "a", "bc", "def", "ghij", "klmnopq", "rstuvwxyzab", "<p>", "</div>",
};

std::string RandomText(std::mt19937& rng, std::size_t maxPieces)
{
    const std::size_t pieces = rng() % (maxPieces + 1);
    std::string text;
    for (std::size_t i = 0; i < pieces; ++i) text += kPieces[rng() % std::size(kPieces)];
    return text;
}

// Long runs of words and single spaces, the common case of real pages.
std::string RandomProse(std::mt19937& rng, std::size_t maxWords)
{
    const std::size_t words = rng() % (maxWords + 1);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        text.append(1 + rng() % 9, static_cast<char>('a' + rng() % 26));
        static const char* const kGaps[] = {"  ", "  ", "  ", "\t", "\t", "\r\n", "\r\n", "<!--", "-->", "> <"};
        const unsigned gap = rng() % 40;
        text += gap < 30 ? " " : kGaps[gap - 30];
    }
    return text;
}

// Runs the real optimizer and the literal one on `input` for every flag
// combination; returns false (after reporting) on the first difference.
bool SameForAllFlags(const std::string& input)
{
    // An exactly sized copy, so that the address sanitizer sees any read
    // past the end (a std::string always has a terminator there).
    const std::vector<char> exact(input.begin(), input.end());
    const std::string_view view(exact.data(), exact.size());
    for (unsigned mask = 0; mask < 32; ++mask) {
        const ActionFlags flags = FlagsFromMask(mask);
        const std::string expected = literal::Join(literal::Optimize(input, flags));
        const std::string actual = OptimizeText(view, flags);
        if (actual != expected) {
            ADD_FAILURE() << "flags " << FlagNames(flags) << "\n  input:    " << Notation(input)
                          << "\n  expected: " << Notation(expected) << "\n  actual:   " << Notation(actual);
            return false;
        }
    }
    return true;
}

TEST(Differential, ShortTextsRichInMarkers)
{
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 1500; ++i)
            if (!SameForAllFlags(RandomText(rng, 24))) return;
    }
}

TEST(Differential, LongerTextsAndProse)
{
    std::mt19937 rng(77);
    for (int i = 0; i < 60; ++i) {
        if (!SameForAllFlags(RandomText(rng, 400))) return;
        if (!SameForAllFlags(RandomProse(rng, 300))) return;
    }
}

std::string JoinedPieces(std::string_view text, ActionFlags flags, std::size_t pieceSize, unsigned helpers)
{
    TextInput input(text);
    std::string joined;
    OptimizeBytesInPieces(input, flags, pieceSize, [&](std::string_view piece) { joined += piece; }, helpers);
    return joined;
}

// Pieces of every small size, so that cuts fall beside and inside comments,
// blank lines and runs of spaces: joined, they are the whole text's result,
// worked on this thread or on helpers.
TEST(Differential, PiecesJoinedAreTheWholeResult)
{
    std::mt19937 rng(2024);
    for (int i = 0; i < 400; ++i) {
        const std::string input = i % 3 ? RandomText(rng, 60) : RandomProse(rng, 60);
        for (unsigned mask = 0; mask < 32; ++mask) {
            const ActionFlags flags = FlagsFromMask(mask);
            const std::string whole = OptimizeBytes(input, flags);
            for (const std::size_t pieceSize : {1, 2, 3, 5, 8, 13, 40}) {
                for (const unsigned helpers : {0u, 2u}) {
                    if (helpers > 0 && (i % 10 != 0 || pieceSize < 13)) continue; // a thread per piece
                    const std::string joined = JoinedPieces(input, flags, pieceSize, helpers);
                    if (joined != whole) {
                        ADD_FAILURE() << "flags " << FlagNames(flags) << ", pieces of " << pieceSize << ", "
                                      << helpers << " helpers\n  input:  " << Notation(input)
                                      << "\n  whole:  " << Notation(whole) << "\n  pieces: " << Notation(joined);
                        return;
                    }
                }
            }
        }
    }
}

// The command line's own line ends, fitted piece by piece as the pieces
// come, give the bytes they give on the whole text.
TEST(Differential, PiecesWithTheFilesLineEndsAreTheWholeResult)
{
    std::mt19937 rng(4096);
    for (int i = 0; i < 300; ++i) {
        std::string input = i % 3 ? RandomText(rng, 60) : RandomProse(rng, 60);
        // Files of one style too, not only mixed ones.
        if (i % 4 == 1) input = ReplStr(ReplStr(input, "\r", ""), "\n", "\r\n");
        if (i % 4 == 2) input = ReplStr(input, "\r", "");
        for (unsigned mask = 0; mask < 16; ++mask) {  // joined text never goes in pieces
            const ActionFlags flags = FlagsFromMask(mask);
            for (const LineEnds ends : {LineEnds::Auto, LineEnds::Lf}) {
                const std::string whole = OptimizeTextKeeping(input, flags, KeepSet(), ends);
                for (const std::size_t pieceSize : {1, 3, 8, 40}) {
                    TextInput source(input);
                    std::string joined;
                    LineEndFitter fitter(LineEndFactsOf(input, ends), [&](std::string_view piece) { joined += piece; });
                    OptimizeBytesInPieces(source, flags, pieceSize, [&](std::string_view piece) { fitter.Piece(piece); });
                    fitter.Finish();
                    ASSERT_EQ(Notation(joined), Notation(whole))
                        << "flags " << FlagNames(flags) << ", pieces of " << pieceSize << "\n  input: " << Notation(input);
                }
            }
        }
    }
}

// Lines far longer than a piece: a cut is looked for beyond them.
TEST(Differential, PiecesOfTextWithLinesLongerThanAPiece)
{
    std::string input = std::string(150'000, 'x') + "  <!-- a\n" + std::string(70'000, ' ') + "-->\n\n";
    input += std::string(200'000, 'y') + "<!--" + std::string(90'000, '-') + "\n tail ";
    for (const unsigned mask : {0u, 4u, 5u, 15u, 31u}) {
        const ActionFlags flags = FlagsFromMask(mask);
        EXPECT_TRUE(JoinedPieces(input, flags, 1000, 2) == OptimizeBytes(input, flags)) << FlagNames(flags);
    }
}

class DifferentialFiles : public TempDirTest {};

TEST_F(DifferentialFiles, FileAndLinesMatchLiteralResult)
{
    std::mt19937 rng(5);
    LineList workList;
    const std::string path = PathOf("random.htm");
    for (int i = 0; i < 96; ++i) {
        const std::string input = i % 2 ? RandomText(rng, 40) : RandomProse(rng, 40);
        const ActionFlags flags = FlagsFromMask(static_cast<unsigned>(i) % 32);
        const literal::Lines expected = literal::Optimize(input, flags);
        WriteFileBytes(path, input);

        OptimizeFile(workList, path, flags);

        ASSERT_EQ(Notation(ReadFileBytes(path)), Notation(literal::Join(expected)))
            << FlagNames(flags) << " on " << Notation(input);
        ASSERT_EQ(workList.Count(), expected.size());
        const literal::Lines lines = literal::Split(workList.Text());
        ASSERT_EQ(lines.size(), expected.size());
        for (std::size_t line = 0; line < expected.size(); ++line)
            ASSERT_EQ(Notation(lines[line]), Notation(expected[line])) << "line " << line;
    }
}

TEST(Differential, ReplStrMatchesLiteralReplacement)
{
    std::mt19937 rng(11);
    const std::string patterns[] = {"", " ", "  ", "\r\n", "> <", "<!--", "\0"s, "aa"};
    for (int i = 0; i < 3000; ++i) {
        const std::string text = RandomText(rng, 16);
        const std::string& pattern = patterns[rng() % std::size(patterns)];
        const std::string replacement = RandomText(rng, 2);
        ASSERT_EQ(Notation(ReplStr(text, pattern, replacement)),
                  Notation(pattern.empty() ? text : literal::ReplStr(text, pattern, replacement)))
            << Notation(text) << " / " << Notation(pattern) << " / " << Notation(replacement);
    }
}

// The window's line list holds what it adopted, its lines counted once per
// text: checked after every change of texts of random line counts.
TEST(Differential, LineListCountsWhatItAdopts)
{
    std::mt19937 rng(23);
    LineList list;
    literal::Lines model;
    for (int step = 0; step < 4000; ++step) {
        const unsigned op = rng() % 4;
        if (op == 0) {
            model = literal::Split(RandomText(rng, 12));
            list.AdoptJoinedText(literal::Join(model));
        } else if (op == 1 && rng() % 8 == 0) {
            list.Clear();
            model.clear();
        } else if (op == 2) {
            const std::string copy = list.Text();
            list.AdoptJoinedText(copy);
        }
        ASSERT_EQ(list.Count(), model.size()) << "step " << step;
        ASSERT_EQ(list.TextSize(), literal::Join(model).size()) << "step " << step;
        ASSERT_EQ(Notation(list.Text()), Notation(literal::Join(model))) << "step " << step;
    }
}

TEST(Differential, SplitAndJoinMatchLiteralRules)
{
    std::mt19937 rng(31);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = RandomText(rng, 20);
        LineList list;
        list.AdoptJoinedText(OptimizeBytes(text, ActionFlags::none()));
        const literal::Lines lines = literal::Split(text);
        ASSERT_EQ(list.Count(), lines.size()) << Notation(text);
        const literal::Lines split = literal::Split(list.Text());
        for (std::size_t line = 0; line < lines.size(); ++line) ASSERT_EQ(split[line], lines[line]);
        ASSERT_EQ(list.Text(), literal::Join(lines));
    }
}

} // namespace
} // namespace sveltra::test
