/*
 * A worker thread flushes the file's data each time Grew() signals, and it keeps the first failed
 * flush for Stop() to return.
 */
#include "files/GrowingFileFlush.h"

namespace sveltra {

GrowingFileFlush::GrowingFileFlush(os::HandleRef file) : file_(file), thread_([this] { Run(); }) {}

GrowingFileFlush::~GrowingFileFlush() { Stop(); }

os::IoStatus GrowingFileFlush::Stop()
{
    // A second Stop finds the thread already joined and returns the kept failure again.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    return failure_;
}

void GrowingFileFlush::Grew()
{
    {
        std::lock_guard lock(mutex_);
        grew_ = true;
    }
    wake_.notify_one();
}

void GrowingFileFlush::Run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return grew_ || stop_; });
        if (stop_) return;
        // Cleared before flushing, so Grew() calls made during a flush merge into one more flush.
        grew_ = false;
        lock.unlock();
        const os::IoStatus flushed = os::FlushData(file_);
        lock.lock();
        if (!flushed.ok() && failure_.ok()) failure_ = flushed;
    }
}

} // namespace sveltra
