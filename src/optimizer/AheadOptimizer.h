#pragma once
// Texts optimized on helper threads while the caller reads the next files
// and writes the results before them: a folder run keeps every core busy
// with pages, and still takes each result back in the order it gave them.

#include "optimizer/OptimizeBatch.h"
#include "optimizer/PieceHelpers.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <string>

namespace sveltra {

// What became of a text.
struct Optimized {
    std::string bytes;
    std::uint64_t before = 0;  // the text's size
    bool changed = false;      // the result differs from the text
};

class AheadOptimizer {
public:
    // How many texts may wait at most, unless the caller says fewer.
    static constexpr std::size_t kMostWaitingTexts = 64;

    // `threads` helpers, started at the first text given; with none every
    // text is optimized in Take(), on the caller's thread. At most
    // `mostWaiting` texts wait (but always enough to keep each helper busy).
    AheadOptimizer(PageOptimizer optimize, unsigned threads, std::size_t mostWaiting = kMostWaitingTexts);
    // Waits for the texts under way; those not begun are dropped.
    ~AheadOptimizer() = default;
    AheadOptimizer(const AheadOptimizer&) = delete;
    AheadOptimizer& operator=(const AheadOptimizer&) = delete;

    // One helper per core.
    static unsigned HelpersForCores();

    // The bytes of the file at `path`.
    void Give(std::string bytes, std::string path);
    // Texts given and not taken yet.
    std::size_t Waiting() const { return results_.size(); }
    // Whether the caller should take one before it gives more. Many wait, so
    // that no helper runs dry while the caller reads, writes or waits for the
    // disk to flush a group of files; the bytes waiting are bounded too.
    bool Full() const;
    // The result of the oldest text given and not taken, waiting for it;
    // raises what optimizing it raised.
    Optimized Take();

private:
    PageOptimizer optimize_;
    unsigned threads_;
    std::size_t mostWaiting_;
    struct Pending {
        std::future<Optimized> result;
        std::size_t bytes = 0;
    };
    std::deque<Pending> results_;
    std::size_t waitingBytes_ = 0;
    std::optional<PieceHelpers> helpers_;  // last, so they go before what they use
};

} // namespace sveltra
