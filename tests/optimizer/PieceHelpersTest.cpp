#include "optimizer/PieceHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace sveltra {
namespace {

// The helpers go while a piece is under way and more wait (a sink that
// raised): the piece under way is waited for, the waiting ones never start,
// so nothing they use can be touched after the helpers are gone.
TEST(PieceHelpers, GoingWaitsForThePieceUnderWayAndDropsTheRest)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{false};
    std::atomic<int> laterRan{0};
    std::future<int> underWay;
    std::vector<std::future<int>> waiting;
    std::thread releaser;
    {
        std::optional<PieceHelpers> helpers(std::in_place, 1);
        underWay = helpers->Start([&] {
            first = true;
            released.wait();
            return 1;
        });
        for (int i = 0; i < 5; ++i) waiting.push_back(helpers->Start([&] { return ++laterRan; }));
        while (!first) std::this_thread::yield();
        // The waiting pieces' futures are ready once the going helpers
        // dropped them; only then may the piece under way end.
        releaser = std::thread([&] {
            for (std::future<int>& f : waiting) f.wait();
            release.set_value();
        });
        helpers.reset();
    }
    releaser.join();
    EXPECT_EQ(underWay.get(), 1);
    EXPECT_EQ(laterRan.load(), 0);
    for (std::future<int>& f : waiting) EXPECT_THROW(f.get(), std::future_error);
}

// Every piece's result, or what it raised, reaches its own future, whatever
// the number of threads (none: worked on when asked for).
TEST(PieceHelpers, EachResultReachesItsFuture)
{
    for (unsigned threads : {0u, 1u, 2u}) {
        SCOPED_TRACE(threads);
        PieceHelpers helpers(threads);
        std::vector<std::future<int>> results;
        for (int i = 0; i < 20; ++i)
            results.push_back(helpers.Start([i] {
                if (i == 7) throw std::runtime_error("piece 7");
                return i * i;
            }));
        for (int i = 0; i < 20; ++i) {
            if (i == 7)
                EXPECT_THROW(results[i].get(), std::runtime_error);
            else
                EXPECT_EQ(results[i].get(), i * i);
        }
    }
}

} // namespace
} // namespace sveltra
