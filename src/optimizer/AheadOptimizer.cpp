#include "optimizer/AheadOptimizer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace sveltra {
namespace {

// How far ahead of the writes the helpers may run: a flush of the disk can
// take tens of milliseconds, in which a helper optimizes dozens of pages.
constexpr std::size_t kMostWaitingBytes = std::size_t{32} << 20;

} // namespace

AheadOptimizer::AheadOptimizer(PageOptimizer optimize, unsigned threads, std::size_t mostWaiting)
    : optimize_(std::move(optimize)), threads_(threads), mostWaiting_(mostWaiting)
{
}

unsigned AheadOptimizer::HelpersForCores()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

bool AheadOptimizer::Full() const
{
    if (threads_ == 0) return !results_.empty();  // nothing works ahead
    return results_.size() > 2 * std::size_t{threads_} &&
           (results_.size() >= mostWaiting_ || waitingBytes_ >= kMostWaitingBytes);
}

void AheadOptimizer::Give(std::string bytes, std::string path)
{
    if (!helpers_) helpers_.emplace(threads_);
    const std::size_t size = bytes.size();
    results_.push_back({helpers_->Start([this, bytes = std::move(bytes), path = std::move(path)]() mutable {
        Optimized result{optimize_(bytes, path), bytes.size(), false};
        result.changed = result.bytes != bytes;
        bytes = std::string();  // the old bytes go before the result is taken
        return result;
    }), size});
    waitingBytes_ += size;
}

Optimized AheadOptimizer::Take()
{
    Pending oldest = std::move(results_.front());
    results_.pop_front();
    waitingBytes_ -= oldest.bytes;
    return oldest.result.get();
}

} // namespace sveltra
