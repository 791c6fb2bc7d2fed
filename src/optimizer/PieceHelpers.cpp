#include "optimizer/PieceHelpers.h"

#include <system_error>

namespace sveltra {

PieceHelpers::PieceHelpers(unsigned threads)
{
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // The system gives no more threads: the ones there are will do, and
        // with none the pieces are worked on by the thread that hands them on.
    }
}

PieceHelpers::~PieceHelpers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

void PieceHelpers::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        std::function<void()> task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task(); // a packaged task: what it raises goes to its future
        lock.lock();
    }
}

} // namespace sveltra
