#include "optimizer/AheadOptimizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace sveltra {
namespace {

// Results come back in the order the texts were given, whatever order the
// helpers finish them in, with what each raised at its own turn; a helper
// slower on the first texts makes the later ones finish first.
TEST(AheadOptimizer, ResultsAndFailuresComeBackInTheOrderGiven)
{
    const PageOptimizer optimize = [](std::string_view text, const std::string&) {
        if (text == "bad") throw std::runtime_error("bad page");
        std::string result(text.substr(0, text.size() / 2));
        volatile unsigned spin = 0;
        for (std::size_t i = 0; i < (200000 / (text.size() + 1)); ++i) spin = spin + 1;  // short texts take longer
        return result;
    };
    for (unsigned threads : {0u, 1u, 2u, 4u}) {
        SCOPED_TRACE(threads);
        AheadOptimizer ahead(optimize, threads);
        std::vector<std::string> texts;
        for (int i = 0; i < 40; ++i) texts.push_back(i == 13 ? "bad" : std::string(static_cast<std::size_t>(i % 7 * 3), 'a' + i % 26));
        std::size_t taken = 0;
        const auto take = [&] {
            const std::string& text = texts[taken++];
            if (text == "bad") {
                EXPECT_THROW(ahead.Take(), std::runtime_error);
                return;
            }
            const Optimized result = ahead.Take();
            EXPECT_EQ(result.bytes, text.substr(0, text.size() / 2));
            EXPECT_EQ(result.before, text.size());
            EXPECT_EQ(result.changed, !text.empty());
        };
        for (const std::string& text : texts) {
            ahead.Give(text, "page.htm");
            while (ahead.Full()) take();
        }
        while (ahead.Waiting() > 0) take();
        EXPECT_EQ(taken, texts.size());
    }
}

// Going with texts not taken waits for those under way and drops the rest;
// without helpers a text is only ever optimized when its result is taken.
TEST(AheadOptimizer, GoingWithTextsNotTakenEndsCleanly)
{
    std::atomic<int> calls{0};
    const PageOptimizer optimize = [&](std::string_view text, const std::string&) {
        ++calls;
        return std::string(text) + "!";
    };
    {
        AheadOptimizer ahead(optimize, 0);
        for (int i = 0; i < 5; ++i) ahead.Give("x", "x.htm");
        EXPECT_EQ(ahead.Take().bytes, "x!");
    }
    EXPECT_EQ(calls.load(), 1);
    {
        AheadOptimizer ahead(optimize, 2);
        for (int i = 0; i < 5; ++i) ahead.Give("y", "y.htm");
        EXPECT_EQ(ahead.Take().bytes, "y!");
    }
    EXPECT_GE(calls.load(), 2);
}

// The helpers may run far ahead of a caller that waits on the disk, but the
// texts waiting stay bounded in number (as the caller says) and in bytes;
// without helpers the caller takes each result before it gives the next text.
TEST(AheadOptimizer, WorksFarAheadWithinBounds)
{
    const PageOptimizer optimize = [](std::string_view text, const std::string&) { return std::string(text); };
    const auto givenUntilFull = [&](unsigned threads, std::size_t textSize,
                                    std::size_t mostWaiting = AheadOptimizer::kMostWaitingTexts) {
        AheadOptimizer ahead(optimize, threads, mostWaiting);
        std::size_t given = 0;
        while (!ahead.Full() && given < 1000) {
            ahead.Give(std::string(textSize, 'p'), "p.htm");
            ++given;
        }
        return given;
    };
    EXPECT_EQ(givenUntilFull(0, 10), 1u);
    EXPECT_GE(givenUntilFull(2, 10), 32u);
    EXPECT_LE(givenUntilFull(2, 10), 64u);
    EXPECT_EQ(givenUntilFull(2, std::size_t{8} << 20), 5u);  // past the helpers' own, 32 MB waiting at most
    // A caller's lower bound counts, but the helpers keep work of their own.
    EXPECT_EQ(givenUntilFull(2, 10, 8), 8u);
    EXPECT_EQ(givenUntilFull(2, 10, 0), 5u);
}

} // namespace
} // namespace sveltra
