#include "Replacement.h"

#include "Flushes.h"
#include "FileWriting.h"
#include "PlatformErrors.h"
#include "RewriteJournal.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sveltra {
namespace {

// A write past a file-size limit then fails with EFBIG instead of killing
// the process, so the file keeps its old bytes and a batch goes on.
void IgnoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// Fixed for the life of the process; asked once rather than per file.
struct ProcessIds {
    uid_t user = ::geteuid();
    gid_t group = ::getegid();
};
const ProcessIds& Ids()
{
    static const ProcessIds ids;
    return ids;
}

// Flushes a file that is being written, over and over on a thread of its
// own while it grows: the disk then takes the new bytes while the rest are
// being made, and the flush that makes them durable finds little left to do.
class GrowingFileFlush {
public:
    explicit GrowingFileFlush(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    // Stops once the flush under way, if any, is done.
    ~GrowingFileFlush()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    GrowingFileFlush(const GrowingFileFlush&) = delete;
    GrowingFileFlush& operator=(const GrowingFileFlush&) = delete;

    void Grew()
    {
        {
            std::lock_guard lock(mutex_);
            grew_ = true;
        }
        wake_.notify_one();
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return grew_ || stop_; });
            if (stop_) return;
            grew_ = false;
            lock.unlock();
            ::fdatasync(fd_); // a failure shows again in the flush that counts
            lock.lock();
        }
    }

    int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool grew_ = false;
    bool stop_ = false;
    std::thread thread_;
};

std::vector<std::string> AttributeNames(int fd)
{
    std::vector<std::string> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0) return names;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue; // grew meanwhile
        if (got < 0) return names;
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', start);
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }
}

bool CopyAttribute(int from, int to, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        return ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) == 0;
    }
}

bool FolderHasDefaultAcl(const OpenFolder& folder)
{
    if (folder.hasDefaultAcl < 0)
        folder.hasDefaultAcl = ::fgetxattr(folder.fd.get(), "system.posix_acl_default", nullptr, 0) > 0 ? 1 : 0;
    return folder.hasDefaultAcl == 1;
}

// Gives the temporary file the old file's extended attributes (ACLs are
// among them). What the file does not have goes too: what the folder's
// default ACL gave, and, when `exact`, what an earlier copy gave.
bool CopyAttributes(int from, int to, const OpenFolder& folder, bool exact)
{
    const std::vector<std::string> names = AttributeNames(from);
    for (const std::string& name : names)
        if (!CopyAttribute(from, to, name)) return false;
    if (exact || FolderHasDefaultAcl(folder)) {
        for (const std::string& name : AttributeNames(to))
            if (std::find(names.begin(), names.end(), name) == names.end() &&
                ::fremovexattr(to, name.c_str()) != 0)
                return false;
    }
    return true;
}

// Gives the temporary file `to` the owner, group and mode of `info` and the
// extended attributes of `from` (the file `info` describes); false when the
// process may not. `fresh`: `to` was just made by this process.
bool GiveIdentity(int to, const struct stat& info, int from, const OpenFolder& folder, bool fresh)
{
    const mode_t mode = info.st_mode & 07777;
    // What a new file got anyway, so that only differences cost a call.
    const uid_t newOwner = Ids().user;
    const gid_t newGroup = (folder.info.st_mode & S_ISGID) ? folder.info.st_gid : Ids().group;
    bool chmodNeeded = !fresh || FolderHasDefaultAcl(folder) || (mode & 07000) != 0 ||
                       mode != (mode & 0777 & ~ProcessUmask());
    if (!fresh || info.st_uid != newOwner || info.st_gid != newGroup) {
        if (::fchown(to, info.st_uid, info.st_gid) != 0) return false; // not ours to give
        chmodNeeded = true; // a change of owner clears the set-id bits
    }
    return !(chmodNeeded && ::fchmod(to, mode) != 0) && !(from >= 0 && !CopyAttributes(from, to, folder, !fresh));
}

// The metadata a replacement takes: owner, group and mode as `info` says,
// and the change time, which any change of metadata (attributes included)
// moves on. Compared as well as the time, which may tick too coarsely to
// tell two changes apart.
bool SameMetadata(const struct stat& a, const struct stat& b)
{
    return a.st_mode == b.st_mode && a.st_uid == b.st_uid && a.st_gid == b.st_gid &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool NameHoldsLoadedFile(const PinnedFile& file)
{
    struct stat now {};
    return ::fstatat(file.Folder().fd.get(), file.Name().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           file.IsLoadedFile(now);
}

// A failure to reach the file by its name: the name was changed under us, or
// the file refuses to be written.
[[noreturn]] void ThrowUnreachable(const PinnedFile& file)
{
    if (!NameHoldsLoadedFile(file)) throw EFChangedError(file.Path());
    throw EFCreateError(file.Path());
}

// A file without any write permission bit is read-only, for root too (as
// the read-only attribute is elsewhere); otherwise the system decides.
void CheckWritable(const PinnedFile& file)
{
    const struct stat& old = file.Loaded();
    if ((old.st_mode & 0222) == 0) throw EFCreateError(file.Path());
    if (Ids().user != 0 &&
        ::faccessat(file.Folder().fd.get(), file.Name().c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        ThrowUnreachable(file);
}

} // namespace

PreparedReplacement::PreparedReplacement(const PinnedFile& file, std::string_view bytes)
    : folderFd_(file.Folder().fd.get())
{
    Prepare(file);
    if (InPlace()) return;
    try {
        WriteAll(temp_.get(), bytes, 0);
    } catch (...) {
        Discard();
        throw;
    }
    size_ = bytes.size();
}

PreparedReplacement::PreparedReplacement(const PinnedFile& file, const ContentSource& content)
    : folderFd_(file.Folder().fd.get())
{
    Prepare(file);
    if (InPlace()) return;
    try {
        GrowingFileFlush flush(temp_.get());
        content([this, &flush](std::string_view piece) {
            WriteAll(temp_.get(), piece, static_cast<off_t>(size_));
            size_ += piece.size();
            flush.Grew();
        });
    } catch (...) {
        Discard();
        throw;
    }
}

void PreparedReplacement::Discard()
{
    if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
    tempName_.clear();
    temp_ = FileDescriptor(-1);
}

void PreparedReplacement::Prepare(const PinnedFile& file)
{
    IgnoreFileSizeSignal();
    CheckWritable(file);
    // The metadata as loaded, which the new file takes; PutInPlace takes it
    // again if it changed since (the change time says so) before the rename.
    given_ = file.Loaded();
    if (given_.st_nlink > 1) return; // the other names must see the new bytes too

    const OpenFolder& folder = file.Folder();
    const mode_t mode = given_.st_mode & 0777;
    if (!folder.namedTemporaries) {
        temp_ = FileDescriptor(::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (temp_.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            folder.namedTemporaries = true;
    }
    if (folder.namedTemporaries)
        temp_ = FileDescriptor(CreateUnique(folderFd_, TemporaryPrefix(file.Name()), mode, tempName_, O_WRONLY));
    if (temp_.get() < 0) {
        if (errno == EACCES || errno == EPERM) return; // the folder is closed to us; the file may not be
        throw EFCreateError(file.Path(), errno);
    }
    if (!GiveIdentity(temp_.get(), given_, file.ReadFd(), folder, true)) Discard();
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : folderFd_(other.folderFd_), size_(other.size_), given_(other.given_), temp_(std::move(other.temp_)),
      tempName_(std::exchange(other.tempName_, {}))
{
}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept
{
    if (this != &other) {
        if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
        folderFd_ = other.folderFd_;
        size_ = other.size_;
        given_ = other.given_;
        temp_ = std::move(other.temp_);
        tempName_ = std::exchange(other.tempName_, {});
    }
    return *this;
}

PreparedReplacement::~PreparedReplacement()
{
    if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
}

// What "the same file" means at each moment of a replacement:
// - its bytes: device, inode, size and modification time (ns) as at load;
//   a name that holds anything else is a changed file, and nothing is written;
// - its metadata: owner, group, mode and change time (ns) as when the new
//   file took them (GiveIdentity), the attributes read right after that.
//   Metadata changed between load and save is taken as it is at save time;
//   changed again after that, it is taken again, just before the rename,
//   and the file is a changed file if it moves once more meanwhile or the
//   process cannot give it (an owner not ours to give).
// Only the rename itself then stands between the last look and the
// replacement.
void PreparedReplacement::PutInPlace(const PinnedFile& file)
{
    struct stat now {};
    const auto look = [&] {
        return ::fstatat(folderFd_, file.Name().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && file.IsLoadedFile(now);
    };
    if (!look()) throw EFChangedError(file.Path());
    if (!SameMetadata(now, given_)) {
        FileDescriptor reread(-1);
        int from = file.ReadFd();
        if (from < 0) {
            reread = FileDescriptor(
                ::openat(folderFd_, file.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            from = reread.get();
        }
        given_ = now;
        if (from < 0 || now.st_nlink > 1 || !GiveIdentity(temp_.get(), given_, from, file.Folder(), false) || !look() ||
            !SameMetadata(now, given_))
            throw EFChangedError(file.Path());
    }

    if (tempName_.empty()) {
        // An unnamed file gets a name only now, just before the rename.
        const std::string procPath = "/proc/self/fd/" + std::to_string(temp_.get());
        const std::string prefix = TemporaryPrefix(file.Name());
        for (int attempt = 0; attempt < 100 && tempName_.empty(); ++attempt) {
            std::string name = prefix + RandomSuffix();
            if (::linkat(AT_FDCWD, procPath.c_str(), folderFd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                ::linkat(temp_.get(), "", folderFd_, name.c_str(), AT_EMPTY_PATH) == 0)
                tempName_ = std::move(name);
            else if (errno != EEXIST)
                throw EFCreateError(file.Path());
        }
        if (tempName_.empty()) throw EFCreateError(file.Path());
    }
    if (::renameat(folderFd_, tempName_.c_str(), folderFd_, file.Name().c_str()) != 0)
        throw EFCreateError(file.Path()); // the destructor removes the temporary name
    tempName_.clear();
    temp_ = FileDescriptor(-1);
}

// The file keeps its inode, so its metadata stays whatever it is meanwhile;
// its bytes must be those loaded (device, inode, size, modification time).
void RewriteInPlace(const PinnedFile& file, std::string_view bytes)
{
    IgnoreFileSizeSignal();
    CheckWritable(file);
    const int folderFd = file.Folder().fd.get();
    // O_NOFOLLOW and O_NONBLOCK: a name swapped for a link or a FIFO since
    // the load fails here instead of being written through or blocking.
    FileDescriptor target(::openat(folderFd, file.Name().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (target.get() < 0) ThrowUnreachable(file);
    struct stat now {};
    if (::fstat(target.get(), &now) != 0 || !file.IsLoadedFile(now)) throw EFChangedError(file.Path());

    FileDescriptor source(-1);
    int from = file.ReadFd();
    if (from < 0) {
        source = FileDescriptor(
            ::openat(folderFd, file.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        from = source.get();
    }
    struct stat sourceInfo {};
    if (from < 0 || ::fstat(from, &sourceInfo) != 0 || sourceInfo.st_ino != now.st_ino) throw EWriteError();
    // Complete and on disk, under a name that says whose it is, before the
    // first byte of the file changes.
    RewriteJournal journal(file, now, from);

    try {
        WriteAll(target.get(), bytes, 0);
        if (::ftruncate(target.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(target.get()) != 0)
            throw EWriteError();
    } catch (const EWriteError&) {
        if (!journal.PutBack(target.get())) throw EFNotRestoredError(file.Path(), journal.Path());
        throw;
    }
    journal.Remove();
}

void SaveFile(PinnedFile& file, std::string_view bytes)
{
    PreparedReplacement replacement(file, bytes);
    if (replacement.InPlace()) return RewriteInPlace(file, bytes);
    if (::fsync(replacement.TempFd()) != 0) throw EWriteError();
    replacement.PutInPlace(file);
    SyncFolder(file.Folder());
}

void SyncFolder(const OpenFolder& folder) { CheckFlush(::fsync(folder.fd.get())); }

void RemoveStaleTemporaries(const OpenFolder& folder)
{
    FileDescriptor fd(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = fd.get() >= 0 ? ::fdopendir(fd.get()) : nullptr;
    if (dir == nullptr) return;
    fd.release();
    while (const dirent* entry = ::readdir(dir)) RemoveIfStaleTemporary(::dirfd(dir), entry->d_name);
    ::closedir(dir);
}

} // namespace sveltra
