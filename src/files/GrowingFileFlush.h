#pragma once
// Flushes a file that is being written, over and over on a thread of its
// own while it grows: the disk then takes the new bytes while the rest are
// being made, and the flush that makes them durable finds little left to do.
//
// Threads: one per object, started by the constructor and joined by the
// destructor; it touches nothing but the file's handle, which the owner
// keeps open for the object's life.

#include "files/SystemFiles.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace sveltra {

class GrowingFileFlush {
public:
    explicit GrowingFileFlush(os::HandleRef file);
    // Stop()s.
    ~GrowingFileFlush();
    GrowingFileFlush(const GrowingFileFlush&) = delete;
    GrowingFileFlush& operator=(const GrowingFileFlush&) = delete;

    // New bytes were written: another flush is due.
    void Grew();
    // Stops once the flush under way, if any, is done; the first failure of
    // a flush, if any. A system may report a write-back failure to one flush
    // only, so the file's later flush cannot be counted on to see it again.
    os::IoStatus Stop();

private:
    void Run();

    os::HandleRef file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool grew_ = false;
    bool stop_ = false;
    os::IoStatus failure_;
    std::thread thread_;
};

} // namespace sveltra
