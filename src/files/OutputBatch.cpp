#include "files/OutputBatch.h"

#include "files/Flushes.h"
#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

namespace sveltra {
namespace {

// Each pending file holds its temporary file open until its group is
// flushed: a group stays well inside the process's limit of open files,
// leaving room for the folders, the file being read and the rest.
BatchLimits FitToOpenFiles(BatchLimits limits)
{
    if (const std::optional<std::size_t> open = os::OpenFileLimit()) {
        const std::size_t room = *open > 64 ? (*open - 32) / 2 : 1;
        limits.files = std::max<std::size_t>(1, std::min(limits.files, room));
    }
    return limits;
}

} // namespace

OutputBatch::OutputBatch(Listener& listener) : OutputBatch(listener, Limits{}) {}

OutputBatch::OutputBatch(Listener& listener, Limits limits, BatchCalls calls)
    : listener_(listener), limits_(FitToOpenFiles(limits)), calls_(std::move(calls))
{
}

OutputBatch::~OutputBatch() = default; // the pending temporary files go with their TempFile

void OutputBatch::Write(const FolderRef& folder, const std::string& name, const std::string& path,
                        std::string_view bytes, std::uint32_t permissions, Source source)
{
    os::Result<TempFile> temp = TempFile::Create(folder->handle, folder->hints, name, permissions & 0777);
    if (!temp) throw EFCreateError(path, temp.status());
    temp->Write(bytes); // on failure the temporary file goes with it
    pending_.push_back({folder, name, path, temp.take(), bytes.size(), source});
    pendingBytes_ += bytes.size();
    if (pending_.size() >= limits_.files || pendingBytes_ >= limits_.bytes) Commit();
}

void OutputBatch::Commit()
{
    // Room for every outcome first, so that nothing after can lose a file.
    std::vector<std::exception_ptr> errors(pending_.size());
    std::vector<Pending> group = std::exchange(pending_, {});
    pendingBytes_ = 0;
    try {
        PutGroupInPlace(group, errors);
    } catch (...) {
        // Part way (an allocation): no file of the group is known to be on disk.
        for (std::exception_ptr& error : errors)
            if (!error) error = std::current_exception();
    }
    for (Pending& p : group) p.temp.reset();

    std::exception_ptr raised;
    for (std::size_t i = 0; i < group.size(); ++i) {
        try {
            if (errors[i])
                listener_.Failed(group[i].path, errors[i]);
            else
                listener_.Written(group[i].path, group[i].size);
        } catch (...) {
            if (!raised) raised = std::current_exception(); // the rest are told first
        }
    }
    if (raised) std::rethrow_exception(raised);
}

void OutputBatch::PutGroupInPlace(std::vector<Pending>& group, std::vector<std::exception_ptr>& errors)
{
    // The one group flush of both batches (BatchCalls::flushFiles).
    std::vector<os::HandleRef> temps;
    temps.reserve(group.size());
    for (const Pending& p : group) temps.push_back(p.temp->Handle());
    const std::vector<os::IoStatus> flushes = calls_.flushFiles(temps);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (i >= flushes.size() || FlushFailed(flushes[i])) errors[i] = std::make_exception_ptr(EWriteError());

    std::vector<bool> named(group.size(), false);
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (errors[i]) continue;
        try {
            PutInPlace(group[i]);
            named[i] = true;
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }

    // A name whose folder was not flushed may be gone after a crash, and so
    // may everything below a folder made for this group whose parent was not.
    const std::vector<FolderRef> made = std::exchange(extraFolders_, {});
    std::set<const OpenFolder*> flushed;
    const auto flush = [&](const OpenFolder& folder) {
        if (!flushed.insert(&folder).second || !FlushFailed(calls_.flushFolder(folder.handle)))
            return std::exception_ptr();
        return std::make_exception_ptr(EWriteError());
    };
    for (const FolderRef& folder : made) {
        if (const std::exception_ptr error = flush(*folder)) {
            for (std::size_t i = 0; i < group.size(); ++i)
                if (named[i] && !errors[i]) errors[i] = error;
        }
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (!named[i]) continue;
        if (const std::exception_ptr error = flush(*group[i].folder)) {
            for (std::size_t j = i; j < group.size(); ++j)
                if (named[j] && !errors[j] && group[j].folder == group[i].folder) errors[j] = error;
        }
    }
}

void OutputBatch::PutInPlace(Pending& p)
{
    const os::Result<os::FileInfo> now = os::StatIn(p.folder->handle, p.name, os::Follow::No);
    if (now && now->id == p.source)
        throw EFCreateError(p.path); // the name holds the very file the result is made from
    if (now && now->IsFolder()) throw EFCreateError(p.path);
    // An unnamed file goes straight to its name when that is free, else
    // under a temporary name first, to be renamed over the old one.
    std::string aside;
    if (const os::IoStatus put = p.temp->PutAt(p.name, !now.ok(), &aside); !put.ok()) {
        if (!aside.empty()) throw EFNotRestoredError(p.path, FullPathInFolder(p.folder->path, aside));
        throw EFCreateError(p.path, put);
    }
}

} // namespace sveltra
