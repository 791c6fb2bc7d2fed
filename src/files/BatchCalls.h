#pragma once
// The calls of a batch whose failures are rare and hard to bring about on
// purpose (a flush that fails, a thread that cannot start): a test gives its
// own in their place to see that every file is still told of. Each defaults
// to the real call.

#include "files/SystemFiles.h"

#include <functional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace sveltra {

struct BatchCalls {
    // The one flush of a group's files, for both batches: as
    // os::FlushTogether, one status per file.
    std::function<std::vector<os::IoStatus>(std::span<const os::HandleRef> files)> flushFiles =
        [](std::span<const os::HandleRef> files) { return os::FlushTogether(files); };
    // As os::FlushFolder.
    std::function<os::IoStatus(os::HandleRef folder)> flushFolder = [](os::HandleRef folder) {
        return os::FlushFolder(folder);
    };
    // Runs `work` on a new thread; raises std::system_error when none starts.
    std::function<std::thread(std::function<void()> work)> startThread = [](std::function<void()> work) {
        return std::thread(std::move(work));
    };
};

} // namespace sveltra
