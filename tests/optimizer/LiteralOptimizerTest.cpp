// The text rules and the line list of the literal optimizer, which the
// differential tests take as the truth.

#include "files/FileAccess.h"
#include "LiteralOptimizer.h"
#include "files/PlatformErrors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <utility>

namespace sveltra::test {
namespace {

TEST(LiteralTextRules, TrimmedFormRemovesOnlyBytesUpToSpace)
{
    // Cases show that 0x00 and 0x1F are trimmed while 0xA0, 0xFF and 0x80 stay, even next to
    // spaces.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"[SP][TAB][CR][LF][0x00][0x1F]", ""},
        {"[0x20]a[0x20]", "a"},
        {"[0x21]", "!"},
        {"[0xA0][SP]x[SP][0xA0]", "[0xA0][SP]x[SP][0xA0]"},
        {"[0xFF][0x80]", "[0xFF][0x80]"},
        {"[0x00]a[SP]b[0x01]", "a[SP]b"},
    };
    for (const auto& [text, trimmed] : cases)
        EXPECT_EQ(Notation(literal::TrimmedForm(Bytes(text))), Notation(Bytes(trimmed))) << text;
}

TEST(LiteralTextRules, PositionIsOneBasedAndZeroForNone)
{
    EXPECT_EQ(literal::Position("b", "abcb"), 2u);
    EXPECT_EQ(literal::Position("abc", "abc"), 1u);
    EXPECT_EQ(literal::Position("B", "abc"), 0u);
    EXPECT_EQ(literal::Position("", "abc"), 0u);
    EXPECT_EQ(literal::Position("a", ""), 0u);
    EXPECT_EQ(literal::Position("abcd", "abc"), 0u);
    // Explicit lengths keep the NUL bytes inside both views; the match starts at 1-based position
    // 2.
    EXPECT_EQ(literal::Position(std::string_view("\0b", 2), std::string_view("a\0b", 3)), 2u);
}

TEST(LiteralTextRules, RemoveBytesIgnoresOutOfRangeRequests)
{
    struct Case {
        const char* text;
        long long index;
        long long count;
        const char* result;
    };
    // For example, index 6 with count 1 removes the last byte, while index 7 is past length 6 and
    // changes nothing.
    const Case cases[] = {
        {"abcdef", 2, 3, "aef"},  {"abcdef", 1, 6, ""},     {"abcdef", 4, 100, "abc"},
        {"abcdef", 6, 1, "abcde"}, {"abcdef", 7, 1, "abcdef"}, {"abcdef", 0, 2, "abcdef"},
        {"abcdef", -3, 2, "abcdef"}, {"abcdef", 2, 0, "abcdef"}, {"abcdef", 2, -1, "abcdef"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        literal::RemoveBytes(text, c.index, c.count);
        EXPECT_EQ(text, c.result) << c.text << " " << c.index << " " << c.count;
    }
}

// Every operation of the literal line list against a plain vector of lines,
// with texts rich in line ends of every kind.
TEST(LiteralLineList, FollowsVectorModel)
{
    std::mt19937 rng(23);
    // The pieces cover CR LF, lone CR, lone LF and "\n\r", so SetText meets every split case.
    static const std::string_view kPieces[] = {"a", "bc", " ", "\t", "\r", "\n", "\r\n", "\n\r", "<!--", "-->"};
    auto randomText = [&](std::size_t maxPieces, bool lineEnds) {
        std::string text;
        for (std::size_t n = rng() % (maxPieces + 1); n > 0; --n) text += kPieces[rng() % std::size(kPieces)];
        // Lines given to Add and Put must hold no CR or LF, as LineList requires, so those bytes
        // are stripped.
        if (!lineEnds) std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
        return text;
    };
    literal::LineList list;
    literal::Lines model;
    for (int step = 0; step < 4000; ++step) {
        // Op 7, or ops 2 to 4 on an empty model, do nothing, but the checks below still run.
        const unsigned op = rng() % 8;
        const std::size_t i = model.empty() ? 0 : rng() % model.size();
        if (op == 0) {
            const std::string text = randomText(12, true);
            list.SetText(text);
            model = literal::Split(text);
        } else if (op == 1) {
            const std::string line = randomText(4, false);
            list.Add(line);
            model.push_back(line);
        } else if (op == 2 && !model.empty()) {
            const std::string line = randomText(4, false);
            list.Put(i, line);
            model[i] = line;
        } else if (op == 3 && !model.empty()) {
            list.Delete(i);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (op == 4 && !model.empty()) {
            ASSERT_EQ(list[i], model[i]);
        } else if (op == 5 && rng() % 8 == 0) {
            list.Clear();
            model.clear();
        } else if (op == 6) {
            const std::string copy = list.Text();
            // This holds because the lines hold no CR or LF and Join ends each with CR LF, which
            // Split reads as one end.
            list.SetText(copy);  // a split after a join gives the same lines
        }
        ASSERT_EQ(list.Count(), model.size()) << "step " << step;
        // Comparing the joined text checks every line's content as well as its order.
        ASSERT_EQ(Notation(list.Text()), Notation(literal::Join(model))) << "step " << step;
    }
}

TEST(LiteralLineList, SplitRuleTable)
{
    // "a[LF][CR]b" gives an empty middle line because LF and CR are separate ends; in
    // "a[CR][CR][LF]b" a lone CR is followed by a CR LF.
    const std::pair<const char*, literal::Lines> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a[CR][LF]", {"a"}},
        {"a[CR][LF]b", {"a", "b"}},
        {"a[CR]b[CR]", {"a", "b"}},
        {"a[LF][CR]b", {"a", "", "b"}},
        {"a[CR][CR][LF]b", {"a", "", "b"}},
        {"[CR][LF][CR][LF]", {"", ""}},
        {"[LF]", {""}},
        {"x[0x00]y[LF]", {std::string("x\0y", 3)}},
    };
    for (const auto& [text, lines] : cases) {
        literal::LineList list;
        list.SetText(Bytes(text));
        EXPECT_EQ(list.AllLines(), lines) << text;
        EXPECT_EQ(list.Text(), literal::Join(lines)) << text;
    }
}

class LiteralLineListFiles : public TempDirTest {};

TEST_F(LiteralLineListFiles, LoadsSplitsAndSavesJoined)
{
    const std::string path = PathOf("page.htm");
    // The mixed ends split into a, b, an empty line and c.
    WriteFileBytes(path, "a\nb\r\n\rc");
    literal::LineList list;

    list.LoadFromFile(path);
    EXPECT_EQ(list.AllLines(), (literal::Lines{"a", "b", "", "c"}));

    list.Put(3, "d");
    list.SaveToFile(path);
    // Saving writes every line with CR LF, including a last line that had none in the file.
    EXPECT_EQ(ReadFileBytes(path), "a\r\nb\r\n\r\nd\r\n");
}

TEST_F(LiteralLineListFiles, FailedLoadLeavesTheList)
{
    literal::LineList list;
    list.SetText("kept\r\n");

    // The macro checks both the exception type and its message; the list must keep its earlier
    // lines after the failed load.
    EXPECT_THROW_MSG(list.LoadFromFile(PathOf("gone.htm")), EFOpenError, "Cannot open file " + PathOf("gone.htm"));
    EXPECT_EQ(list.Text(), "kept\r\n");
}

} // namespace
} // namespace sveltra::test
