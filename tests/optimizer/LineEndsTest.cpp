// The command line's line ends: each file's own style, no line end after a
// last line that had none, and so no result bigger than its input.

#include "optimizer/KeepingRules.h"
#include "optimizer/LineEnds.h"
#include "optimizer/OptimizeFile.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace sveltra::test {
namespace {

using namespace std::string_literals;

// Failed comparisons print a readable name instead of an enum value; Lf and any value not listed
// fall through to "LF".
const char* StyleName(LineEndStyle style)
{
    switch (style) {
    case LineEndStyle::CrLf: return "CR LF";
    case LineEndStyle::Cr: return "CR";
    case LineEndStyle::Lf: break;
    }
    return "LF";
}

// Line ends at every offset of a sixteen-byte block, so the block scan and
// the byte scan both see each kind, also cut between CR and LF.
TEST(LineEndCensus, FindsTheStyleAtEveryOffsetAndAcrossStretches)
{
    // alone is the expected style when every line ends with end; mixed is expected when one line
    // ends with other instead. Rows where end equals other repeat the same style in both fields.
    const struct {
        std::string end, other;  // the text's line end, and one more that may mix in
        LineEndStyle alone, mixed;
    } cases[] = {
        {"\r\n", "\r\n", LineEndStyle::CrLf, LineEndStyle::CrLf},
        {"\n", "\n", LineEndStyle::Lf, LineEndStyle::Lf},
        {"\r", "\r", LineEndStyle::Cr, LineEndStyle::Cr},
        {"\r\n", "\n", LineEndStyle::CrLf, LineEndStyle::Lf},
        {"\r\n", "\r", LineEndStyle::CrLf, LineEndStyle::Lf},
        {"\r", "\n", LineEndStyle::Cr, LineEndStyle::Lf},
        {"\n", "\r\n", LineEndStyle::Lf, LineEndStyle::Lf},
    };
    for (const auto& c : cases) {
        // Widths 0 to 39 move each line end across the sixteen-byte block boundaries. For example,
        // width 15 puts the first CR LF at offsets 15 and 16, on either side of the first
        // boundary.
        for (std::size_t width = 0; width < 40; ++width) {
            for (std::size_t odd = 0; odd < 4; ++odd) {
                std::string text;
                // For example, width 1, odd 2 and the case {"\r\n", "\n"} give
                // "x\r\nx\r\nx\nx\r\n", whose expected style is Lf.
                for (int line = 0; line < 4; ++line) text += std::string(width, 'x') + (line == int(odd) ? c.other : c.end);
                const LineEndStyle expected = c.other == c.end ? c.alone : c.mixed;
                const LineEndFacts whole = LineEndFactsOf(text, LineEnds::Auto);
                ASSERT_EQ(StyleName(whole.style), StyleName(expected)) << Notation(text);
                EXPECT_TRUE(whole.endsWithLineEnd);
                // A step of 1 + width/3 keeps long texts to a bounded number of cuts, yet cuts at
                // every byte when width is below 3. Cuts at 0 and at text.size() give one empty
                // piece.
                for (std::size_t cut = 0; cut <= text.size(); cut += 1 + width / 3) {
                    LineEndCensus census;
                    // Two See calls on adjacent pieces must give the same facts as the whole text,
                    // so a CR at the end of the first piece has to pair with an LF at the start of
                    // the second rather than count as two lone ends.
                    census.See(std::string_view(text).substr(0, cut));
                    census.See(std::string_view(text).substr(cut));
                    ASSERT_EQ(StyleName(census.Facts().style), StyleName(expected)) << Notation(text) << " cut " << cut;
                }
            }
        }
    }
    // A text with no line end at all gets Lf.
    EXPECT_EQ(StyleName(LineEndFactsOf("no line end", LineEnds::Auto).style), StyleName(LineEndStyle::Lf));
    EXPECT_FALSE(LineEndFactsOf("a\nb", LineEnds::Auto).endsWithLineEnd);
    // A forced LineEnds::Lf is reported as the style even for a text whose own ends are all CR LF.
    EXPECT_EQ(StyleName(LineEndFactsOf("a\r\nb\r\n", LineEnds::Lf).style), StyleName(LineEndStyle::Lf));
}

// flags holds comma-separated names for FlagsFromNames; before and after use the bracket notation
// that Bytes decodes and Notation writes.
struct EndsCase {
    const char* name;
    const char* flags;
    LineEnds ends;
    const char* before;
    const char* after;
};

// For example, in LastLineWithoutEndGetsNone Probels trims "b " to "b" and no line end follows,
// since the input had none. In DroppedLastLineTakesTheEndAway the removed blank last line takes
// the LF before it with it.
const EndsCase kEndsCases[] = {
    {"LfFileKeepsLf", "Probels,Probels2,Comments,Empty", LineEnds::Auto,
     "[SP]<p>[LF][LF]<!--x-->[LF]a[SP][SP]b[LF]", "<p>[LF]a[SP]b[LF]"},
    {"CrLfFileKeepsCrLf", "Probels,Probels2,Comments,Empty", LineEnds::Auto,
     "[SP]<p>[CR][LF][CR][LF]a[SP][SP]b[CR][LF]", "<p>[CR][LF]a[SP]b[CR][LF]"},
    {"CrFileKeepsCr", "Probels,Empty", LineEnds::Auto, "[SP]a[CR][CR]b[SP][CR]", "a[CR]b[CR]"},
    {"MixedFileGetsLf", "Probels", LineEnds::Auto, "a[CR][LF]b[LF]c[CR][LF]", "a[LF]b[LF]c[LF]"},
    {"LoneCrAmongCrLfGetsLf", "", LineEnds::Auto, "a[CR][LF]b[CR]c[CR][LF]", "a[LF]b[LF]c[LF]"},
    {"LastLineWithoutEndGetsNone", "Probels", LineEnds::Auto, "a[CR][LF]b[SP]", "a[CR][LF]b"},
    {"DroppedLastLineTakesTheEndAway", "Probels,Empty", LineEnds::Auto, "a[LF][SP][SP]", "a"},
    {"BlankFileStaysEmpty", "Probels", LineEnds::Auto, "[SP][SP]", ""},
    {"JoinEndsWithTheFilesLineEnd", "Probels,Probels2,Comments,Empty,Return", LineEnds::Auto,
     "<p>[LF]x[LF]</p>[LF]", "<p>[SP]x[SP]</p>[LF]"},
    {"JoinOfCrLfFile", "Probels,Return", LineEnds::Auto, "<b>[CR][LF]<i>[CR][LF]", "<b><i>[CR][LF]"},
    {"JoinWithoutLastEnd", "Return", LineEnds::Auto, "a[LF]b", "a[SP]b"},
    {"LfForcedOnCrLfFile", "Probels", LineEnds::Lf, "a[CR][LF]b[SP][CR][LF]", "a[LF]b[LF]"},
    {"LfForcedKeepsNoLastEnd", "Probels", LineEnds::Lf, "a[CR][LF]b", "a[LF]b"},
    {"CrLfIsTheWindowsRule", "Probels,Return", LineEnds::Crlf, "a[LF]b", "a[SP]b[SP][CR][LF]"},
};

class LineEndsTable : public ::testing::TestWithParam<EndsCase> {};

TEST_P(LineEndsTable, WritesTheChosenLineEnds)
{
    const EndsCase& c = GetParam();
    const std::string input = Bytes(c.before);
    // Comparing in notation makes a failure show line ends and spaces as bracketed names.
    EXPECT_EQ(Notation(OptimizeTextKeeping(input, FlagsFromNames(c.flags), KeepSet(), c.ends)), c.after);
}

// The name generator makes each row report under its own name.
INSTANTIATE_TEST_SUITE_P(Cases, LineEndsTable, ::testing::ValuesIn(kEndsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Regions keep their lines, in the file's style; a UTF-16 file is looked at
// in its characters.
TEST(LineEnds, KeptRegionsAndWideFilesFollowTheFile)
{
    const ActionFlags all = ActionFlags::all();
    // Inside pre the line ends and the leading space stay, while the LF between </pre> and <p> is
    // removed.
    EXPECT_EQ(Notation(OptimizeTextKeeping("<pre>\n a\n</pre>\n<p>\n", all, KeepSet::All(), LineEnds::Auto)),
              "<pre>[LF][SP]a[LF]</pre><p>[LF]");
    EXPECT_EQ(Notation(OptimizeTextKeeping("<pre>\r\n a\r\n</pre>", all, KeepSet::All(), LineEnds::Auto)),
              "<pre>[CR][LF][SP]a[CR][LF]</pre>");

    // In UTF-16 LE the CR LF units are the bytes 0D 00 0A 00, with no adjacent CR LF byte pair.
    // Keeping CR LF in the result therefore shows the style is judged on characters.
    const std::string wide = "\xFF\xFE \0<\0p\0>\0\r\0\n\0 \0x\0\r\0\n\0"s;
    EXPECT_EQ(Notation(OptimizeTextKeeping(wide, ActionFlags(), KeepSet(), LineEnds::Auto)),
              Notation("\xFF\xFE<\0p\0>\0\r\0\n\0x\0\r\0\n\0"s));
    // No line end follows the last unit, so none is added.
    const std::string wideLf = "\xFF\xFE \0<\0p\0>\0\n\0 \0x\0"s;
    EXPECT_EQ(Notation(OptimizeTextKeeping(wideLf, ActionFlags(), KeepSet::All(), LineEnds::Auto)),
              Notation("\xFF\xFE<\0p\0>\0\n\0x\0"s));
}

// Whatever the actions and kept regions, a result never outgrows its input
// with the file's own line ends or with LF.
TEST(LineEnds, NoResultIsBiggerThanItsInput)
{
    // "\r\n" appears twice to make it more frequent; "\n\r" yields an LF followed by a lone CR.
    const std::string pieces[] = {" ", "  ", "\t", "\r", "\n", "\r\n", "\r\n", "\n\r", "<!--", "-->", "> <", "<p>",
                                  "</b>", "<pre>", "</pre>", "<!--[if IE]>", "<![endif]-->", "a", "bc", "def"};
    // A fixed seed keeps the random inputs the same on every run.
    std::mt19937 rng(8);
    for (int i = 0; i < 3000; ++i) {
        std::string input;
        for (std::size_t n = rng() % 30; n > 0; --n) input += pieces[rng() % std::size(pieces)];
        // mask runs over the 32 flag sets that FlagsFromMask gives for 0 to 31.
        for (unsigned mask = 0; mask < 32; ++mask) {
            for (const KeepSet keep : {KeepSet(), KeepSet::All()}) {
                for (const LineEnds ends : {LineEnds::Auto, LineEnds::Lf}) {
                    const std::string output = OptimizeTextKeeping(input, FlagsFromMask(mask), keep, ends);
                    // The message names the flag set and whether everything was kept, so a failing
                    // input can be rebuilt.
                    ASSERT_LE(output.size(), input.size())
                        << FlagNames(FlagsFromMask(mask)) << (keep.Empty() ? "" : ", all kept") << "\n  input:  "
                        << Notation(input) << "\n  output: " << Notation(output);
                }
            }
        }
    }
}

} // namespace
} // namespace sveltra::test
