#pragma once
// Closes the descriptors of replaced files on threads of its own.
//
// Closing the last descriptor of a file whose name was replaced frees its
// blocks. On a file system that discards freed blocks, each file then waits
// on the device; the device takes those one after another, but several
// waiting at once overlap each other and everything else the batch does.

#include "FileDescriptor.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sveltra {

class FileReleaser {
public:
    // At most `queued` descriptors wait to be closed; more make Release() wait.
    FileReleaser(std::size_t threads, std::size_t queued);
    // Closes whatever is left, then stops the threads.
    ~FileReleaser();
    FileReleaser(const FileReleaser&) = delete;
    FileReleaser& operator=(const FileReleaser&) = delete;

    // Hands the descriptors over to be closed.
    void Release(std::vector<FileDescriptor> files);

private:
    void Work();

    const std::size_t threadCount_;
    const std::size_t queuedLimit_;
    std::mutex mutex_;
    std::condition_variable work_;  // something to close, or stopping
    std::condition_variable space_; // the queue shrank
    std::deque<FileDescriptor> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_; // started at the first release
};

} // namespace sveltra
