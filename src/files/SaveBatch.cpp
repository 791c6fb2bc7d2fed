#include "SaveBatch.h"

#include "PlatformErrors.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace sveltra {

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure) : SaveBatch(listener, onFailure, Limits{}) {}

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure, Limits limits)
    : listener_(listener), onFailure_(onFailure), limits_(limits)
{
}

SaveBatch::~SaveBatch()
{
    if (putting_.valid()) putting_.wait();
}

bool SaveBatch::Save(PinnedFile file, std::string_view bytes)
{
    if (stopped_) return false;
    PreparedReplacement replacement(file, bytes);
    if (replacement.InPlace()) {
        if (!Finish()) return false;
        RewriteInPlace(file, bytes);
        return false;
    }
    file.CloseRead();
    pending_.push_back({std::move(file), std::move(replacement), bytes.size()});
    pendingBytes_ += bytes.size();
    if (pending_.size() >= limits_.files || pendingBytes_ >= limits_.bytes) Commit();
    return true;
}

void SaveBatch::Commit()
{
    if (pending_.empty()) return;
    auto group = std::make_unique<Group>();
    group->files = std::exchange(pending_, {});
    group->errors.resize(group->files.size());
    pendingBytes_ = 0;

    // The flushes are issued together: writing out starts for every file
    // first, so the first flush's journal commit carries the whole group and
    // the later ones find their data written. A file-system-wide sync would
    // wait for every other program's writes as well.
    for (const Pending& p : group->files)
        ::sync_file_range(p.replacement.TempFd(), 0, 0, SYNC_FILE_RANGE_WRITE);
    bool flushed = true;
    for (const Pending& p : group->files)
        if (::fsync(p.replacement.TempFd()) != 0) flushed = false;

    // One group at a time is put in place; its events come before this one's.
    Collect();
    if (stopped_) return; // the failure before it drops this group too
    inFlight_ = std::move(group);
    putting_ = std::async(std::launch::async, &SaveBatch::PutGroupInPlace, std::ref(*inFlight_), flushed,
                          onFailure_ == OnFailure::Stop);
}

bool SaveBatch::Finish()
{
    Commit();
    Collect();
    if (stopped_) pending_.clear();
    return !stopped_;
}

void SaveBatch::PutGroupInPlace(Group& group, bool flushed, bool stopAtFailure)
{
    std::vector<const OpenFolder*> folders;
    for (; group.done < group.files.size(); ++group.done) {
        Pending& p = group.files[group.done];
        try {
            if (!flushed) throw EWriteError(); // nothing of the group replaced anything
            p.replacement.PutInPlace(p.file);
            const OpenFolder* folder = &p.file.Folder();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        } catch (...) {
            group.errors[group.done] = std::current_exception();
            if (stopAtFailure) {
                ++group.done;
                break; // the rest keep their old bytes
            }
        }
    }
    for (const OpenFolder* folder : folders) SyncFolder(*folder);
}

void SaveBatch::Collect()
{
    if (!inFlight_) return;
    try {
        putting_.get();
    } catch (...) {
        // PutGroupInPlace catches every failure of a file; nothing else throws.
    }
    const std::unique_ptr<Group> group = std::move(inFlight_);
    for (std::size_t i = 0; i < group->done; ++i) {
        if (group->errors[i]) {
            listener_.Failed(group->files[i].file, group->errors[i]);
            if (onFailure_ == OnFailure::Stop) stopped_ = true;
        } else {
            listener_.Committed(group->files[i].file, group->files[i].newSize);
        }
    }
}

} // namespace sveltra
