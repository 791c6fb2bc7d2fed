#pragma once
// The threads that work on a large text's pieces: a fixed few for the whole
// text rather than one per piece, taking the pieces in the order they come.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace sveltra {

class PieceHelpers {
public:
    // With no threads (or none the system would give), a task runs on the
    // thread that asks for its result.
    explicit PieceHelpers(unsigned threads);
    // Tasks not yet started are dropped (their futures report a broken
    // promise); the ones under way are waited for, so nothing they use may
    // go before the helpers do.
    ~PieceHelpers();
    PieceHelpers(const PieceHelpers&) = delete;
    PieceHelpers& operator=(const PieceHelpers&) = delete;

    template <typename Task>
    auto Start(Task task) -> std::future<decltype(task())>
    {
        using Result = decltype(task());
        if (threads_.empty()) return std::async(std::launch::deferred, std::move(task));
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back([packaged] { (*packaged)(); });
        }
        wake_.notify_one();
        return result;
    }

private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace sveltra
