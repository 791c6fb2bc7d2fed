#include "Replacement.h"

#include "Flushes.h"
#include "PlatformErrors.h"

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

constexpr std::string_view kTempMarker = ".sveltra-tmp-";
constexpr std::string_view kBackupMarker = ".sveltra-backup-";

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
    std::string pid = std::to_string(::getpid());
};
const ProcessIds& Ids()
{
    static const ProcessIds ids;
    return ids;
}

std::string RandomSuffix()
{
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kChars[rng() % (sizeof kChars - 1)];
    return suffix;
}

// ".NAME<marker>" with the name cut so that the whole stays within the
// 255-byte limit of a name.
std::string HiddenPrefix(const std::string& name, std::string_view marker)
{
    std::string prefix;
    prefix.reserve(1 + 200 + marker.size());
    prefix += '.';
    prefix.append(name, 0, 200);
    prefix.append(marker);
    return prefix;
}

// Creates a new file under a fresh name made from `prefix`; -1 with errno set
// when that fails. `name` receives the name.
int CreateUnique(int folderFd, const std::string& prefix, mode_t mode, std::string& name, int access = O_WRONLY)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + RandomSuffix();
        const int fd = ::openat(folderFd, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void WriteAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw EWriteError();
        }
        if (written == 0) throw EWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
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

// Copies `size` bytes from the start of `from` to the start of `to`.
bool CopyBytes(int from, int to, off_t size)
{
    off_t in = 0, out = 0;
    while (in < size) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        // Not offered between these file systems: by hand.
        char buffer[1 << 16];
        while (in < size) {
            const ssize_t got = ::pread(from, buffer, std::min<off_t>(sizeof buffer, size - in), in);
            if (got <= 0) return false;
            try {
                WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)), out);
            } catch (const EWriteError&) {
                return false;
            }
            in += got;
            out += got;
        }
    }
    return true;
}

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
// among them) and takes away what the folder's default ACL gave it.
bool CopyAttributes(int from, int to, const OpenFolder& folder)
{
    const std::vector<std::string> names = AttributeNames(from);
    for (const std::string& name : names)
        if (!CopyAttribute(from, to, name)) return false;
    if (FolderHasDefaultAcl(folder)) {
        for (const std::string& name : AttributeNames(to))
            if (std::find(names.begin(), names.end(), name) == names.end() &&
                ::fremovexattr(to, name.c_str()) != 0)
                return false;
    }
    return true;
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
    const struct stat& old = file.Loaded();
    if (old.st_nlink > 1) return; // the other names must see the new bytes too

    const OpenFolder& folder = file.Folder();
    const mode_t mode = old.st_mode & 07777;
    if (!folder.namedTemporaries) {
        temp_ = FileDescriptor(::openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & 0777));
        if (temp_.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            folder.namedTemporaries = true;
    }
    if (folder.namedTemporaries)
        temp_ = FileDescriptor(CreateUnique(folderFd_, HiddenPrefix(file.Name(), kTempMarker) +
                                                           Ids().pid + "-",
                                            mode & 0777, tempName_));
    if (temp_.get() < 0) {
        if (errno == EACCES || errno == EPERM) return; // the folder is closed to us; the file may not be
        throw EFCreateError(file.Path(), errno);
    }

    // What the new file got anyway, so that only differences cost a call.
    const uid_t newOwner = Ids().user;
    const gid_t newGroup = (folder.info.st_mode & S_ISGID) ? folder.info.st_gid : Ids().group;
    const bool defaultAcl = FolderHasDefaultAcl(folder);
    bool chmodNeeded = defaultAcl || (mode & 07000) != 0 || mode != (mode & 0777 & ~ProcessUmask());
    if (old.st_uid != newOwner || old.st_gid != newGroup) {
        if (::fchown(temp_.get(), old.st_uid, old.st_gid) != 0) { // not ours to give
            Discard();
            return;
        }
        chmodNeeded = true; // a change of owner clears the set-id bits
    }
    if ((chmodNeeded && ::fchmod(temp_.get(), mode) != 0) ||
        (file.ReadFd() >= 0 && !CopyAttributes(file.ReadFd(), temp_.get(), folder)))
        Discard();
}

PreparedReplacement::PreparedReplacement(PreparedReplacement&& other) noexcept
    : folderFd_(other.folderFd_), size_(other.size_), temp_(std::move(other.temp_)),
      tempName_(std::exchange(other.tempName_, {}))
{
}

PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&& other) noexcept
{
    if (this != &other) {
        if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
        folderFd_ = other.folderFd_;
        size_ = other.size_;
        temp_ = std::move(other.temp_);
        tempName_ = std::exchange(other.tempName_, {});
    }
    return *this;
}

PreparedReplacement::~PreparedReplacement()
{
    if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
}

void PreparedReplacement::PutInPlace(const PinnedFile& file)
{
    struct stat now {};
    if (::fstatat(folderFd_, file.Name().c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !file.IsLoadedFile(now))
        throw EFChangedError(file.Path());

    if (tempName_.empty()) {
        // An unnamed file gets a name only now, just before the rename.
        const std::string procPath = "/proc/self/fd/" + std::to_string(temp_.get());
        const std::string prefix = HiddenPrefix(file.Name(), kTempMarker) + Ids().pid + "-";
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

    // The safety copy: beside the file, or in the temporary folder when the
    // file's own folder is closed to us.
    FileDescriptor copyFolder(::dup(folderFd));
    std::string copyName;
    FileDescriptor copy(CreateUnique(folderFd, HiddenPrefix(file.Name(), kBackupMarker), 0600, copyName, O_RDWR));
    if (copy.get() < 0) {
        const char* tmp = std::getenv("TMPDIR");
        copyFolder = FileDescriptor(::open(tmp && *tmp ? tmp : "/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (copyFolder.get() < 0) throw EFCreateError(file.Path());
        copy = FileDescriptor(CreateUnique(copyFolder.get(), "sveltra-backup-" + file.Name().substr(0, 200) + "-",
                                           0600, copyName, O_RDWR));
        if (copy.get() < 0) throw EFCreateError(file.Path());
    }
    const auto removeCopy = [&] { ::unlinkat(copyFolder.get(), copyName.c_str(), 0); };

    FileDescriptor source(::openat(folderFd, file.Name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat sourceInfo {};
    const int from = file.ReadFd() >= 0 ? file.ReadFd() : source.get();
    if (from < 0 || ::fstat(from, &sourceInfo) != 0 || sourceInfo.st_ino != now.st_ino ||
        !CopyBytes(from, copy.get(), now.st_size) || ::fsync(copy.get()) != 0 || ::fsync(copyFolder.get()) != 0) {
        removeCopy();
        throw EWriteError();
    }

    try {
        WriteAll(target.get(), bytes, 0);
        if (::ftruncate(target.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(target.get()) != 0)
            throw EWriteError();
    } catch (const EWriteError&) {
        // Put the old bytes back; only when that worked is the copy no longer needed.
        if (CopyBytes(copy.get(), target.get(), now.st_size) &&
            ::ftruncate(target.get(), now.st_size) == 0 && ::fsync(target.get()) == 0)
            removeCopy();
        throw;
    }
    removeCopy();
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
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const std::size_t marker = name.rfind(kTempMarker);
        if (name.empty() || name.front() != '.' || marker == std::string_view::npos) continue;
        // PID "-" six characters, nothing else after the marker.
        const std::string_view rest = name.substr(marker + kTempMarker.size());
        const std::size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7 ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
        if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            (me != 0 && info.st_uid != me))
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

} // namespace sveltra
