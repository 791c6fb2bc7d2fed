#include "files/SaveBatch.h"

#include "files/Flushes.h"
#include "files/PlatformErrors.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace sveltra {
namespace {

// Enough closes waiting on the device at once to keep it busy; they are
// threads that sleep, not work for the processor.
constexpr std::size_t kReleasingThreads = 8;

// A pending file holds two handles, and a group's worth of old files
// can be alive in each of three places (pending, being put in place, waiting
// to be closed): stay well inside the process's limit, leaving room for the
// folders, the closing threads and the rest.
BatchLimits FitToOpenFiles(BatchLimits limits)
{
    if (const std::optional<std::size_t> open = os::OpenFileLimit()) {
        const std::size_t room = *open > 128 ? (*open - 64 - kReleasingThreads) / 6 : 1;
        limits.files = std::max<std::size_t>(1, std::min(limits.files, room));
    }
    return limits;
}

} // namespace

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure) : SaveBatch(listener, onFailure, Limits{}) {}

SaveBatch::SaveBatch(Listener& listener, OnFailure onFailure, Limits limits, BatchCalls calls)
    : listener_(listener), onFailure_(onFailure), limits_(FitToOpenFiles(limits)), calls_(std::move(calls)),
      releaser_(kReleasingThreads, limits_.files)
{
}

SaveBatch::~SaveBatch() { TellInFlight(); }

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
    // The read handle stays open until the group is collected: the old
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
    // One group at a time is put in place; its events come before this
    // one's. Should telling them raise, this group is still pending.
    Collect();
    if (stopped_) return; // the failure before it drops this group too

    auto group = std::make_unique<Group>();
    group->errors.resize(pending_.size());
    group->files = std::exchange(pending_, {});
    pendingBytes_ = 0;
    Group& putting = *group;
    inFlight_ = std::move(group);
    try {
        putting.putter = calls_.startThread(
            [&putting, stop = onFailure_ == OnFailure::Stop, &calls = calls_] { PutGroupInPlace(putting, stop, calls); });
    } catch (...) {
        // Nothing of the group was touched: each file fails with the reason.
        putting.failure = std::current_exception();
        Collect();
    }
}

bool SaveBatch::Finish()
{
    Commit();
    Collect();
    if (stopped_) pending_.clear();
    return !stopped_;
}

void SaveBatch::TellInFlight() noexcept
{
    // Each call that raises has told one file more.
    while (inFlight_) {
        try {
            Collect();
        } catch (...) {
        }
    }
}

std::size_t SaveBatch::Untold() const
{
    return pending_.size() + (inFlight_ ? inFlight_->files.size() - inFlight_->told : 0);
}

void SaveBatch::PutGroupInPlace(Group& group, bool stopAtFailure, const BatchCalls& calls) noexcept
{
    try {
        // The group's temporary files flushed together, as cheaply as the
        // system allows (os::FlushTogether); any failure fails the group.
        std::vector<os::HandleRef> temps;
        temps.reserve(group.files.size());
        for (const Pending& p : group.files) temps.push_back(p.replacement.TempHandle());
        std::exception_ptr unflushed;
        for (const os::IoStatus& flushed : calls.flushFiles(temps)) {
            if (FlushFailed(flushed)) {
                unflushed = std::make_exception_ptr(EWriteError());
                break;
            }
        }

        std::vector<const OpenFolder*> folders;
        for (; group.done < group.files.size(); ++group.done) {
            Pending& p = group.files[group.done];
            try {
                if (unflushed) std::rethrow_exception(unflushed); // nothing of the group replaced anything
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

        // A name whose folder was not flushed may be gone after a crash.
        for (const OpenFolder* folder : folders) {
            if (!FlushFailed(calls.flushFolder(folder->handle))) continue;
            const std::exception_ptr error = std::make_exception_ptr(EWriteError());
            for (std::size_t i = 0; i < group.done; ++i)
                if (!group.errors[i] && &group.files[i].file.Folder() == folder) group.errors[i] = error;
        }
    } catch (...) {
        group.failure = std::current_exception();
    }
}

void SaveBatch::FailUnsettled(Group& group, bool stopAtFailure) noexcept
{
    if (!group.failure) return;
    // Before any file was put in place (the group's flush, the thread):
    // all fail, or with OnFailure::Stop the first, the rest dropped.
    if (group.done == 0) group.done = stopAtFailure ? std::min<std::size_t>(1, group.files.size()) : group.files.size();
    // Afterwards: the names given are not known to be on disk.
    for (std::size_t i = 0; i < group.done; ++i)
        if (!group.errors[i]) group.errors[i] = group.failure;
}

void SaveBatch::Collect()
{
    if (!inFlight_) return;
    Group& group = *inFlight_;
    if (group.putter.joinable()) group.putter.join();
    FailUnsettled(group, onFailure_ == OnFailure::Stop); // once is enough; again changes nothing
    while (group.told < group.done) {
        const std::size_t i = group.told++;
        if (group.errors[i]) {
            if (onFailure_ == OnFailure::Stop) stopped_ = true;
            listener_.Failed(group.files[i].file, group.errors[i]);
        } else {
            listener_.Committed(group.files[i].file, group.files[i].newSize);
        }
    }
    std::unique_ptr<Group> told = std::move(inFlight_);
    try {
        std::vector<os::Handle> oldFiles;
        oldFiles.reserve(told->done);
        for (std::size_t i = 0; i < told->done; ++i) oldFiles.push_back(told->files[i].file.TakeRead());
        releaser_.Release(std::move(oldFiles));
    } catch (...) {
        // No thread to close them on: they close here, with the group.
    }
}

} // namespace sveltra
