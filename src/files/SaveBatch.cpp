#include "SaveBatch.h"

#include "PlatformErrors.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace sveltra {

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure) : SaveBatch(listener, onFailure, Limits{}) {}

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure, Limits limits)
    : listener_(listener), onFailure_(onFailure), limits_(limits)
{
}

SaveBatch::~SaveBatch() = default;

bool SaveBatch::Save(PinnedFile file, std::string_view bytes)
{
    PreparedReplacement replacement(file, bytes);
    if (replacement.InPlace()) {
        Commit();
        RewriteInPlace(file, bytes);
        return false;
    }
    file.CloseRead();
    pending_.push_back({std::move(file), std::move(replacement), bytes.size()});
    pendingBytes_ += bytes.size();
    if (pending_.size() >= limits_.files || pendingBytes_ >= limits_.bytes) Commit();
    return true;
}

bool SaveBatch::Commit()
{
    if (pending_.empty() || stopped_) {
        pending_.clear();
        return !stopped_;
    }
    std::vector<Pending> group = std::exchange(pending_, {});
    pendingBytes_ = 0;
    std::vector<std::exception_ptr> errors(group.size());

    // One flush per file system holds every temporary file of the group.
    std::vector<dev_t> devices;
    bool flushed = true;
    for (const Pending& p : group) {
        if (std::find(devices.begin(), devices.end(), p.file.Folder().info.st_dev) != devices.end()) continue;
        devices.push_back(p.file.Folder().info.st_dev);
        if (::syncfs(p.replacement.TempFd()) != 0) flushed = false;
    }

    std::vector<const OpenFolder*> folders;
    for (std::size_t i = 0; i < group.size(); ++i) {
        Pending& p = group[i];
        if (stopped_) break; // the rest keep their old bytes
        try {
            if (!flushed) throw EWriteError(); // nothing of the group replaced anything
            p.replacement.PutInPlace(p.file);
            const OpenFolder* folder = &p.file.Folder();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        } catch (...) {
            errors[i] = std::current_exception();
            stopped_ = onFailure_ == OnFailure::Stop;
        }
    }
    for (const OpenFolder* folder : folders) SyncFolder(*folder);

    // Heard of in order, once the names are flushed too.
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (errors[i]) {
            listener_.Failed(group[i].file, errors[i]);
            if (stopped_) break;
        } else {
            listener_.Committed(group[i].file, group[i].newSize);
        }
    }
    return !stopped_;
}

} // namespace sveltra
