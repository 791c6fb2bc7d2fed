// The optimizer's rules on short files, through real files and through the
// literal optimizer, and the replacement rule on short texts.

#include "optimizer/LineList.h"
#include "LiteralOptimizer.h"
#include "optimizer/OptimizeFile.h"
#include "FlagNames.h"
#include "TestSupport.h"
#include "optimizer/TextRules.h"

#include <gtest/gtest.h>

namespace sveltra::test {
namespace {

struct FileCase {
    const char* name;
    const char* flags;
    const char* before;
    const char* after;
};

// A small page that mixes CR LF line ends, indents of spaces, a tab, a blank line, a comment and a
// run of inner spaces. PageDefaults and PageAllFive share it, so the only difference between their
// results is the Return rule.
const char* const kPage =
    "<html>[CR][LF][SP][SP]<body>[TAB]<!--[SP]menu[SP]-->[CR][LF][CR][LF][SP][SP][SP][SP]"
    "<p>Hi[SP][SP][SP]there</p>[CR][LF][SP][SP]</body>[CR][LF]</html>";

// Every text that is not empty comes out with CR LF after each line, including its last line. For
// example, LfEndsLine turns "a[LF]b" into "a[CR][LF]b[CR][LF]". Under Return the line ends are
// joined instead. JoinTags turns the three lines "<p>", "<b>x</b>" and "</p>" into
// "<p><b>x</b></p>[SP][CR][LF]", with one space and one CR LF at the end.
const FileCase kFileCases[] = {
    {"LfEndsLine", "", "a[LF]b", "a[CR][LF]b[CR][LF]"},
    {"LoneCrEndsLine", "", "a[CR]b[CR]", "a[CR][LF]b[CR][LF]"},
    {"LfCrGivesEmptyLine", "", "a[LF][CR]b", "a[CR][LF][CR][LF]b[CR][LF]"},
    {"CrCrLfGivesEmptyLine", "", "a[CR][CR][LF]b", "a[CR][LF][CR][LF]b[CR][LF]"},
    {"EmptyFileStaysEmpty", "", "", ""},
    {"OneLineEnd", "", "[CR][LF]", "[CR][LF]"},
    {"TrailingEmptyLineKept", "", "a[CR][LF][CR][LF]", "a[CR][LF][CR][LF]"},
    {"NulIsAnOrdinaryByte", "", "a[0x00]b[LF][0x00]", "a[0x00]b[CR][LF][0x00][CR][LF]"},
    {"EmptyDropsLfCrLine", "Empty", "a[LF][CR]b", "a[CR][LF]b[CR][LF]"},
    {"EmptyDropsBlankLines", "Empty", "[CR][LF][SP][CR][LF]", ""},
    {"TrimBothEnds", "Probels", "[SP][SP]a[SP][TAB][CR][LF][TAB]b", "a[CR][LF]b[CR][LF]"},
    {"TrimKeepsInnerTabs", "Probels", "a[TAB][TAB]b[CR][LF]", "a[TAB][TAB]b[CR][LF]"},
    {"TrimKeepsNoBreakSpace", "Probels", "[0xA0]x[0xA0][SP][CR][LF]", "[0xA0]x[0xA0][CR][LF]"},
    {"TrimDropsControlBytes", "Probels", "[0x0B][0x0C]x[0x1F][CR][LF]", "x[CR][LF]"},
    {"TrimDropsNul", "Probels", "[0x00]x[0x00][CR][LF]", "x[CR][LF]"},
    {"CollapseTabsAndSpaces", "Probels,Probels2", "a[SP][TAB][SP][SP]b[CR][LF]", "a[SP]b[CR][LF]"},
    {"CollapseIgnoresNoBreakSpace", "Probels,Probels2", "a[0xA0][SP][0xA0]b[CR][LF]",
     "a[0xA0][SP][0xA0]b[CR][LF]"},
    {"CollapseWithoutTrim", "Probels2", "[SP][SP]a[SP][SP]b[SP][SP][CR][LF]", "[SP]a[SP]b[SP][CR][LF]"},
    {"CommentInLine", "Comments", "a<!--[SP]x[SP]-->b[CR][LF]", "ab[CR][LF]"},
    {"CommentAcrossLines", "Comments", "a<!--[CR][LF]x[CR][LF]-->b[CR][LF]", "ab[CR][LF]"},
    {"CommentLineLeftEmpty", "Comments", "a[CR][LF]<!--[SP]c[SP]-->[CR][LF]b[CR][LF]",
     "a[CR][LF][CR][LF]b[CR][LF]"},
    {"CommentLineDroppedWithEmpty", "Comments,Empty", "a[CR][LF]<!--[SP]c[SP]-->[CR][LF]b[CR][LF]",
     "a[CR][LF]b[CR][LF]"},
    {"ShortestComment", "Comments", "x<!-->y", "xy[CR][LF]"},
    {"SixByteComment", "Comments", "x<!--->y", "xy[CR][LF]"},
    {"TwoComments", "Comments", "<!--a-->x<!--b-->y[CR][LF]", "xy[CR][LF]"},
    {"UnclosedCommentStays", "Comments", "a<!--b[CR][LF]", "a<!--b[CR][LF]"},
    {"StrayCloserStays", "Comments", "a-->b[CR][LF]", "a-->b[CR][LF]"},
    {"CloserAfterCommentStays", "Comments", "<!--a-->b-->c[CR][LF]", "b-->c[CR][LF]"},
    {"StrayCloserBeforeComment", "Comments", "a-->b<!--c-->d[CR][LF]", "a-->bd[CR][LF]"},
    {"OpenerFormedByRemoval", "Comments", "<!<!--x-->--y-->z[CR][LF]", "z[CR][LF]"},
    {"BlanksAroundCommentStay", "Probels,Probels2,Comments", "a[SP][SP]<!--[SP]c[SP]-->[SP][SP]b",
     "a[SP][SP]b[CR][LF]"},
    {"SpaceLineStaysWhenTrimmed", "Probels,Comments,Empty", "<!--a-->[SP]<!--b-->[CR][LF]x[CR][LF]",
     "[SP][CR][LF]x[CR][LF]"},
    {"SpaceLineGoesUntrimmed", "Comments,Empty", "<!--a-->[SP]<!--b-->[CR][LF]x[CR][LF]", "x[CR][LF]"},
    {"EmptyKeepsUntrimmedLines", "Empty", "[SP][SP]a[CR][LF][SP][TAB][SP][CR][LF]b[CR][LF]",
     "[SP][SP]a[CR][LF]b[CR][LF]"},
    {"JoinTags", "Return", "<p>[CR][LF]<b>x</b>[CR][LF]</p>[CR][LF]", "<p><b>x</b></p>[SP][CR][LF]"},
    {"JoinKeepsEmptyLineSpaces", "Return", "<a>[CR][LF][CR][LF]<b>[CR][LF]", "<a>[SP][SP]<b>[SP][CR][LF]"},
    {"JoinAfterEmpty", "Empty,Return", "<a>[CR][LF][CR][LF]<b>[CR][LF]", "<a><b>[SP][CR][LF]"},
    {"JoinKeepsTrailingSpace", "Return", "<a>[SP][CR][LF]<b>[CR][LF]", "<a>[SP][SP]<b>[SP][CR][LF]"},
    {"JoinEmptyFile", "Return", "", ""},
    {"JoinOneLineEnd", "Return", "[CR][LF]", "[SP][CR][LF]"},
    {"JoinOnePass", "Return", ">[SP]>[SP]<[CR][LF]", ">[SP]><[SP][CR][LF]"},
    {"PageDefaults", "Probels,Probels2,Comments,Empty", kPage,
     "<html>[CR][LF]<body>[SP][CR][LF]<p>Hi[SP]there</p>[CR][LF]</body>[CR][LF]</html>[CR][LF]"},
    {"PageAllFive", "Probels,Probels2,Comments,Empty,Return", kPage,
     "<html><body>[SP][SP]<p>Hi[SP]there</p></body></html>[SP][CR][LF]"},
};

// GoogleTest calls this to print a row in failure messages and test listings, showing its name and
// flag names rather than the struct's raw bytes.
void PrintTo(const FileCase& row, std::ostream* out)
{
    *out << row.name << " [" << row.flags << "]";
}

// TempDirTest supplies the scratch folder that PathOf and Dir refer to, and the parameter is one
// row of kFileCases.
class OptimizeFileTable : public TempDirTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(OptimizeFileTable, RewritesFile)
{
    const FileCase& row = GetParam();
    const std::string path = PathOf("page.htm");
    WriteFileBytes(path, Bytes(row.before));
    LineList workList;
    // The list already holds text before the call, so the check on Text below shows that
    // OptimizeFile replaces the list's content rather than adding to it.
    workList.AdoptJoinedText("left from the file before\r\n");

    OptimizeFile(workList, path, FlagsFromNames(row.flags));

    // The same expected bytes must be reached three ways: in the rewritten file, in the work list,
    // and through OptimizeText working on bytes in memory.
    EXPECT_EQ(Notation(ReadFileBytes(path)), Notation(Bytes(row.after)));
    EXPECT_EQ(Notation(workList.Text()), Notation(Bytes(row.after)));
    EXPECT_EQ(Notation(OptimizeText(Bytes(row.before), FlagsFromNames(row.flags))), Notation(Bytes(row.after)));
    // Only page.htm may remain in the folder, so the rewrite leaves no temporary or copy behind.
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"page.htm"});
}

// Each row's name becomes the test's name suffix, so the names in kFileCases must be unique and
// must be valid as test names.
INSTANTIATE_TEST_SUITE_P(Rules, OptimizeFileTable, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The differential tests trust the literal optimizer; here it meets the same
// table, so a fault shared by both versions cannot hide.
class LiteralOptimizerTable : public ::testing::TestWithParam<FileCase> {};

TEST_P(LiteralOptimizerTable, GivesTheTableResult)
{
    const FileCase& row = GetParam();
    // Optimize takes the same bytes and flags as OptimizeFile, and Join turns its result into the
    // single string that is compared with the table.
    const std::string result = literal::Join(literal::Optimize(Bytes(row.before), FlagsFromNames(row.flags)));
    EXPECT_EQ(Notation(result), Notation(Bytes(row.after)));
}

INSTANTIATE_TEST_SUITE_P(Rules, LiteralOptimizerTable, ::testing::ValuesIn(kFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One replacement example, with each of its fields written in the same bracket notation that Bytes
// reads.
struct ReplCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
};

TEST(ReplStr, ReplacesLeftToRightWithoutSearchingTheReplacement)
{
    // The rows pin down the rule. Matches are found left to right and do not overlap, so "aaa"
    // with "aa" becomes "ba". Replaced text is not searched again, so "X" to "XX" doubles each X
    // only once. An empty pattern leaves the text unchanged, and so does a pattern longer than the
    // text.
    const ReplCase cases[] = {
        {"aaa", "aa", "b", "ba"},
        {"[SP][SP][SP]", "[SP][SP]", "[SP]", "[SP][SP]"},
        {"aXbXc", "X", "XX", "aXXbXXc"},
        {"abc", "", "z", "abc"},
        {"", "a", "z", ""},
        {"xab", "ab", "", "x"},
        {"a[0x00]b[0x00]", "[0x00]", "[CR][LF]", "a[CR][LF]b[CR][LF]"},
        {"abcabc", "abc", "", ""},
        {"ab", "abc", "z", "ab"},
    };
    // The message streams the notation strings, so a failing row can be told apart from the
    // others.
    for (const ReplCase& c : cases)
        EXPECT_EQ(Notation(ReplStr(Bytes(c.text), Bytes(c.pattern), Bytes(c.replacement))), Notation(Bytes(c.result)))
            << c.text << " / " << c.pattern << " / " << c.replacement;
}

} // namespace
} // namespace sveltra::test
