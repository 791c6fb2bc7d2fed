#pragma once
// The calls of a batch whose failures are rare and hard to bring about on
// purpose (a flush that fails, a thread that cannot start): a test gives its
// own in their place to see that every file is still told of. Each defaults
// to the real call.

#include <functional>
#include <thread>
#include <utility>

#include <unistd.h>

namespace sveltra {

struct BatchCalls {
    // As fsync(2) on a file and on a folder, syncfs(2) on the file system
    // that holds a file: 0, or -1 with errno set.
    std::function<int(int fd)> flushFile = [](int fd) { return ::fsync(fd); };
    std::function<int(int fd)> flushFolder = [](int fd) { return ::fsync(fd); };
    std::function<int(int fd)> flushFileSystem = [](int fd) { return ::syncfs(fd); };
    // Runs `work` on a new thread; raises std::system_error when none starts.
    std::function<std::thread(std::function<void()> work)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
};

} // namespace sveltra
