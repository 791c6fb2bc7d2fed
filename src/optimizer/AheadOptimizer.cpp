#include "optimizer/AheadOptimizer.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace sveltra {

AheadOptimizer::AheadOptimizer(PageOptimizer optimize, unsigned threads)
    : optimize_(std::move(optimize)), threads_(threads)
{
}

unsigned AheadOptimizer::HelpersForCores()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void AheadOptimizer::Give(std::string bytes, std::string path)
{
    if (!helpers_) helpers_.emplace(threads_);
    results_.push_back(helpers_->Start([this, bytes = std::move(bytes), path = std::move(path)]() mutable {
        Optimized result{optimize_(bytes, path), bytes.size(), false};
        result.changed = result.bytes != bytes;
        bytes = std::string();  // the old bytes go before the result is taken
        return result;
    }));
}

Optimized AheadOptimizer::Take()
{
    std::future<Optimized> result = std::move(results_.front());
    results_.pop_front();
    return result.get();
}

} // namespace sveltra
