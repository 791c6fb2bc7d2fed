// Caret steps that need only the text: by character over surrogate pairs,
// out of a selection, and the word a double click takes.

#include "viewer/CaretModel.h"
#include "viewer/TextMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sveltra {
namespace {

// Only word steps are asked of it here; it says where it was asked from.
class WordStepRecorder final : public TextMeasure {
public:
    const GlyphMeasures& Glyphs() override { return glyphs_; }
    double Advance(char16_t) override { return 1; }
    double FirstTabStop() override { return 8; }
    TextPosition LayoutRows(std::u16string_view, double) override { return 1; }
    std::unique_ptr<TextMeasure> ForThread() const override { return std::make_unique<WordStepRecorder>(); }
    TextPosition WordStep(std::u16string_view text, TextPosition at, bool forward) override
    {
        asked.emplace_back(text);
        return forward ? at + 2 : at - 2;
    }
    std::vector<std::u16string> asked;

private:
    GlyphMeasures glyphs_;
};

TEST(CaretModelTest, CharacterStepsKeepSurrogatePairsWhole)
{
    TextLines lines;
    lines.setText(u"a\U0001F600b");
    CaretModel caret(lines);
    caret.moveTo(1, false);
    EXPECT_EQ(caret.charStep(true, false), 3);
    caret.moveTo(3, false);
    EXPECT_EQ(caret.charStep(false, false), 1);
    // Between the halves of a pair (as a click may leave it) a step takes one unit.
    caret.moveTo(2, false);
    EXPECT_EQ(caret.charStep(true, false), 3);
    EXPECT_EQ(caret.charStep(false, false), 1);
    // The ends of the text hold.
    caret.moveTo(0, false);
    EXPECT_EQ(caret.charStep(false, false), 0);
    caret.moveTo(99, false);
    EXPECT_EQ(caret.position(), 4);
    EXPECT_EQ(caret.charStep(true, false), 4);
}

TEST(CaretModelTest, AStepWithoutShiftLeavesASelectionAtItsEnd)
{
    TextLines lines;
    lines.setText(u"abcdef");
    CaretModel caret(lines);
    caret.moveTo(4, false);
    caret.moveTo(2, true);
    EXPECT_EQ(caret.selectedText(), u"cd");
    EXPECT_EQ(caret.charStep(true, false), 4);
    EXPECT_EQ(caret.charStep(false, false), 2);
    // With shift the step goes on from the caret.
    EXPECT_EQ(caret.charStep(false, true), 1);
    caret.selectAll();
    EXPECT_EQ(caret.selectedText(), u"abcdef");
}

TEST(CaretModelTest, WordAroundAPosition)
{
    struct Case {
        const char* name;
        std::u16string text;
        TextPosition position;
        TextPosition from;
        TextPosition to;
    };
    const std::vector<Case> cases = {
        {"Latin word", u"one two", 5, 4, 7},
        {"Cyrillic word with digits and underscore", u"(Привет_42)", 3, 1, 10},
        {"a mark belongs to its word", u"e\u0301t x", 0, 0, 3},
        {"punctuation is taken alone", u"a ,b", 2, 2, 3},
        {"at a line break nothing", u"a\n\nb", 2, 2, 2},
        {"at the end of the text nothing", u"ab ", 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextLines lines;
        lines.setText(c.text);
        const CaretModel caret(lines);
        const auto [from, to] = caret.wordAround(c.position);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
}

TEST(CaretModelTest, WordStepsCrossLineBreaksThemselvesAndAskTheLayoutWithinAPiece)
{
    TextLines lines;
    lines.setText(u"one two\nthree");
    CaretModel caret(lines);
    WordStepRecorder measure;
    caret.moveTo(7, false); // the end of the first line
    EXPECT_EQ(caret.wordStep(true, measure), 8);
    caret.moveTo(8, false); // the start of the second
    EXPECT_EQ(caret.wordStep(false, measure), 7);
    EXPECT_TRUE(measure.asked.empty());

    caret.moveTo(10, false);
    EXPECT_EQ(caret.wordStep(true, measure), 12);
    EXPECT_EQ(caret.wordStep(false, measure), 8);
    EXPECT_EQ(measure.asked, (std::vector<std::u16string>{u"three", u"three"}));
}

} // namespace
} // namespace sveltra
