// Letter case in masks past U+FFFF, where a 16-bit wint_t (Windows) cannot
// take the character to towlower(): the same folding on every system.

#include "files/FileMask.h"

#include <gtest/gtest.h>

namespace sveltra {
namespace {

TEST(FileMaskFold, LettersPastTheBasicPlaneFoldWhateverTheWidthOfWintT)
{
    // Deseret, Osage, Vithkuqi, Old Hungarian, Warang Citi, Medefaidrin and
    // Adlam capitals, each to its small letter; the ends of each range too.
    EXPECT_EQ(FoldCase("\U00010400\U00010427\U000104B0\U00010570\U00010C80\U000118A0\U00016E40\U0001E900\U0001E921"),
              "\U00010428\U0001044F\U000104D8\U00010597\U00010CC0\U000118C0\U00016E60\U0001E922\U0001E943");
    // Small letters, a gap in a range and other characters stay as they are.
    EXPECT_EQ(FoldCase("\U00010428\U0001057B\U0001F600.HTM"), "\U00010428\U0001057B\U0001F600.htm");
    EXPECT_TRUE(WildcardPattern("\U00010401*.htm").Matches("\U00010429page.HTM"));
    EXPECT_FALSE(WildcardPattern("\U00010401*.htm").Matches("\U00010402page.htm"));
}

} // namespace
} // namespace sveltra
