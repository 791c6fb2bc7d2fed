/*
 * Closes handles on a pool of worker threads: Release() queues the valid handles under one mutex,
 * waiting on space_ while the queue is full, and each Work() thread takes one, closes it outside
 * the lock and signals space_. The destructor sets stopping_ and joins, and a worker returns only
 * once the queue is empty.
 */
#include "files/FileReleaser.h"

#include <algorithm>

namespace sveltra {

FileReleaser::FileReleaser(std::size_t threads, std::size_t queued)
    : threadCount_(std::max<std::size_t>(1, threads)), queuedLimit_(std::max<std::size_t>(1, queued))
{
}

FileReleaser::~FileReleaser()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void FileReleaser::Release(std::vector<os::Handle> files)
{
    std::unique_lock lock(mutex_);
    if (threads_.empty()) {
        threads_.reserve(threadCount_);
        // Started on the first Release and under the lock, so a releaser that is never used starts
        // no thread.
        for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back(&FileReleaser::Work, this);
    }
    for (os::Handle& file : files) {
        if (!file.valid()) continue;
        space_.wait(lock, [this] { return queue_.size() < queuedLimit_; });
        queue_.push_back(std::move(file));
        work_.notify_one();
    }
}

void FileReleaser::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and nothing left
        os::Handle file = std::move(queue_.front());
        queue_.pop_front();
        space_.notify_one();
        lock.unlock();
        (void)file.Close();
        lock.lock();
    }
}

} // namespace sveltra
