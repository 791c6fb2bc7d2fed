#include "SaveBatch.h"

#include "PlatformErrors.h"

#include <algorithm>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace sveltra {
namespace {

// Enough closes waiting on the device at once to keep it busy; they are
// threads that sleep, not work for the processor.
constexpr std::size_t kReleasingThreads = 8;

// A pending file holds two descriptors, and a group's worth of old files
// can be alive in each of three places (pending, being put in place, waiting
// to be closed): stay well inside the process's limit, leaving room for the
// folders, the closing threads and the rest.
BatchLimits FitToOpenFiles(BatchLimits limits)
{
    struct rlimit open {};
    if (::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur != RLIM_INFINITY) {
        const std::size_t room = open.rlim_cur > 128 ? (open.rlim_cur - 64 - kReleasingThreads) / 6 : 1;
        limits.files = std::max<std::size_t>(1, std::min(limits.files, room));
    }
    return limits;
}

} // namespace

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure) : SaveBatch(listener, onFailure, Limits{}) {}

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure, Limits limits)
    : listener_(listener), onFailure_(onFailure), limits_(FitToOpenFiles(limits)),
      releaser_(kReleasingThreads, limits_.files)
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
    return Queue(std::move(file), std::move(replacement), [bytes] { return bytes; });
}

bool SaveBatch::Save(PinnedFile file, const ContentSource& content)
{
    if (stopped_) return false;
    PreparedReplacement replacement(file, content);
    return Queue(std::move(file), std::move(replacement), [&content] {
        std::string whole;
        content([&whole](std::string_view piece) { whole += piece; });
        return whole;
    });
}

template <typename Bytes>
bool SaveBatch::Queue(PinnedFile file, PreparedReplacement replacement, Bytes bytes)
{
    if (replacement.InPlace()) {
        if (!Finish()) return false;
        RewriteInPlace(file, bytes());
        return false;
    }
    // The read descriptor stays open until the group is collected: the old
    // file is then freed by that close, among the releasing threads, and not
    // inside the rename on the thread that puts names in place.
    const std::size_t size = replacement.Size();
    pending_.push_back({std::move(file), std::move(replacement), size});
    pendingBytes_ += size;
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

    // One group at a time is put in place; its events come before this one's.
    Collect();
    if (stopped_) return; // the failure before it drops this group too
    inFlight_ = std::move(group);
    putting_ = std::async(std::launch::async, &SaveBatch::PutGroupInPlace, std::ref(*inFlight_),
                          onFailure_ == OnFailure::Stop);
}

bool SaveBatch::Finish()
{
    Commit();
    Collect();
    if (stopped_) pending_.clear();
    return !stopped_;
}

void SaveBatch::PutGroupInPlace(Group& group, bool stopAtFailure)
{
    // One flush per file system holds every temporary file of the group: a
    // flush per file costs a journal commit each.
    std::vector<dev_t> devices;
    bool flushed = true;
    for (const Pending& p : group.files) {
        if (std::find(devices.begin(), devices.end(), p.file.Folder().info.st_dev) != devices.end()) continue;
        devices.push_back(p.file.Folder().info.st_dev);
        if (::syncfs(p.replacement.TempFd()) != 0) flushed = false;
    }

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
    std::unique_ptr<Group> group = std::move(inFlight_);
    for (std::size_t i = 0; i < group->done; ++i) {
        if (group->errors[i]) {
            listener_.Failed(group->files[i].file, group->errors[i]);
            if (onFailure_ == OnFailure::Stop) stopped_ = true;
        } else {
            listener_.Committed(group->files[i].file, group->files[i].newSize);
        }
    }
    std::vector<FileDescriptor> oldFiles;
    oldFiles.reserve(group->done);
    for (std::size_t i = 0; i < group->done; ++i) oldFiles.push_back(group->files[i].file.TakeRead());
    releaser_.Release(std::move(oldFiles));
}

} // namespace sveltra
