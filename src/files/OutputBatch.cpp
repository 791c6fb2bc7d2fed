#include "OutputBatch.h"

#include "FileDescriptor.h"
#include "Flushes.h"
#include "PlatformErrors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace sveltra {
namespace {

// The pattern RemoveStaleTemporaries (Replacement.h) knows, so that a killed
// run's named temporary files go at the next run.
std::string TemporaryName(const std::string& name)
{
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Built piece by piece: GCC 12 at -O3 warns falsely about the one-line sum.
    std::string temp = ".";
    temp.append(name, 0, 200);
    temp += ".sveltra-tmp-";
    temp += std::to_string(::getpid());
    temp += '-';
    for (int i = 0; i < 6; ++i) temp += kChars[rng() % (sizeof kChars - 1)];
    return temp;
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw EWriteError(); // a full disk and the file-size limit included
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

OutputBatch::OutputBatch(Listener& listener) : OutputBatch(listener, Limits{}) {}

OutputBatch::OutputBatch(Listener& listener, Limits limits, BatchCalls calls)
    : listener_(listener), limits_(limits), calls_(std::move(calls))
{
    // Beyond the file-size limit a write fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

OutputBatch::~OutputBatch()
{
    for (Pending& p : pending_) Discard(p);
}

void OutputBatch::Write(const FolderRef& folder, const std::string& name, const std::string& path,
                        std::string_view bytes, mode_t mode, Source source)
{
    Pending p{folder, name, path, -1, {}, bytes.size(), source};
    const int folderFd = folder->fd.get();
    if (!folder->namedTemporaries) {
        p.fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777);
        if (p.fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) folder->namedTemporaries = true;
    }
    for (int attempt = 0; folder->namedTemporaries && p.fd < 0 && attempt < 100; ++attempt) {
        p.tempName = TemporaryName(name);
        p.fd = ::openat(folderFd, p.tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode & 0777);
        if (p.fd < 0 && errno != EEXIST) break;
    }
    if (p.fd < 0) {
        p.tempName.clear();
        throw EFCreateError(path, errno);
    }
    try {
        WriteAll(p.fd, bytes);
        pending_.push_back(p); // a copy: on failure `p` still holds what to discard
    } catch (...) {
        Discard(p);
        throw;
    }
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
    for (Pending& p : group) Discard(p);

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
    // Writing out starts for every file before the first flush waits, so the
    // journal commits the group together; a failure here shows again in the flush.
    for (const Pending& p : group) ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    for (std::size_t i = 0; i < group.size(); ++i)
        if (FlushFailed(calls_.flushFile(group[i].fd))) errors[i] = std::make_exception_ptr(EWriteError());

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
        if (!flushed.insert(&folder).second || !FlushFailed(calls_.flushFolder(folder.fd.get())))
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
    const int folderFd = p.folder->fd.get();
    struct stat now {};
    const bool taken = ::fstatat(folderFd, p.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (taken && now.st_dev == p.source.device && now.st_ino == p.source.inode)
        throw EFCreateError(p.path); // the name holds the very file the result is made from
    if (taken && S_ISDIR(now.st_mode)) throw EFCreateError(p.path);

    if (p.tempName.empty()) {
        // An unnamed file: straight to its name when that is free, else
        // under a temporary name first, to be renamed over the old one.
        const std::string procPath = "/proc/self/fd/" + std::to_string(p.fd);
        if (!taken && ::linkat(AT_FDCWD, procPath.c_str(), folderFd, p.name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return;
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string temp = TemporaryName(p.name);
            if (::linkat(AT_FDCWD, procPath.c_str(), folderFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                p.tempName = std::move(temp);
                break;
            }
            if (errno != EEXIST) throw EFCreateError(p.path);
        }
        if (p.tempName.empty()) throw EFCreateError(p.path);
    }
    if (::renameat(folderFd, p.tempName.c_str(), folderFd, p.name.c_str()) != 0) throw EFCreateError(p.path);
    p.tempName.clear();
}

void OutputBatch::Discard(Pending& p)
{
    if (!p.tempName.empty()) ::unlinkat(p.folder->fd.get(), p.tempName.c_str(), 0);
    p.tempName.clear();
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
}

} // namespace sveltra
