#pragma once
// Closes the handles of replaced files on threads of its own.
//
// Closing the last handle of a file whose name was replaced frees its
// blocks. On a file system that discards freed blocks, each file then waits
// on the device; the device takes those one after another, but several
// waiting at once overlap each other and everything else the batch does.

#include "files/SystemFiles.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sveltra {

class FileReleaser {
public:
    // At most `queued` handles wait to be closed; more make Release() wait.
    FileReleaser(std::size_t threads, std::size_t queued);
    // Closes whatever is left, then stops the threads.
    ~FileReleaser();
    FileReleaser(const FileReleaser&) = delete;
    FileReleaser& operator=(const FileReleaser&) = delete;

    // Hands the handles over to be closed.
    void Release(std::vector<os::Handle> files);

private:
    void Work();

    const std::size_t threadCount_;
    const std::size_t queuedLimit_;
    std::mutex mutex_;
    std::condition_variable work_;  // something to close, or stopping
    std::condition_variable space_; // the queue shrank
    std::deque<os::Handle> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_; // started at the first release
};

} // namespace sveltra
