// SystemFiles.h on Linux: descriptors, the *at calls relative to an open
// folder, and calls only Linux has (O_TMPFILE with /proc/self/fd to name an
// unnamed file, renameat2, copy_file_range, syncfs). Another Unix would need
// its own file beside this one.

#include "files/SystemFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sveltra::os {
namespace {

// Carries out the system file calls on Linux through plain descriptors, mapping each errno to an
// ErrorKind and handing the code on so ErrorText can word it. Most calls act relative to an open
// folder handle, through the *at forms, so a name is looked up in the folder that was opened
// rather than by a path that may have changed. Links are refused where a name is opened and told
// apart as IsLink. Creating, naming and marking files, flushing, copying ownership and attributes,
// and reading the process's own state all report failure through IoStatus or Result and never
// throw.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A native handle on this system is the descriptor itself, so the cast only narrows it back to
// int.
int Fd(HandleRef handle) { return static_cast<int>(handle.native()); }

// Keeps the raw code beside the kind so ErrorText can still word the exact system error.
IoStatus Failure(ErrorKind kind, int code) { return {kind, code}; }

// The general meaning of errno; calls that mean something else by a code
// map it themselves.
IoStatus LastError() { return StatusOfCode(errno); }

// Seconds and nanoseconds are copied as they are, so a time before 1970 keeps its negative
// seconds.
FileTime TimeOf(const struct timespec& time)
{
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

// The mask 07777 keeps the permission, set-id and sticky bits and drops the file-type bits, which
// are already held in `kind`.
FileInfo InfoOf(const struct stat& st)
{
    FileInfo info;
    info.kind = S_ISREG(st.st_mode)   ? FileKind::Regular
                : S_ISDIR(st.st_mode) ? FileKind::Folder
                : S_ISLNK(st.st_mode) ? FileKind::Link
                                      : FileKind::Other;
    info.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.links = static_cast<std::uint64_t>(st.st_nlink);
    info.modified = TimeOf(st.st_mtim);
    info.changed = TimeOf(st.st_ctim);
    info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    info.owner = static_cast<std::uint32_t>(st.st_uid);
    info.group = static_cast<std::uint32_t>(st.st_gid);
    return info;
}

// A negative descriptor means the open failed, and errno still holds why, so it must be read
// before any other call.
Result<Handle> Opened(int fd)
{
    if (fd < 0) return LastError();
    return Handle(fd);
}

// The last return is reached only for a value outside the enum.
int AccessFlags(Access access)
{
    switch (access) {
    case Access::Read: return O_RDONLY;
    case Access::Write: return O_WRONLY;
    case Access::ReadWrite: return O_RDWR;
    }
    return O_RDONLY;
}

// The umask can only be read by setting it, so it is set to 0 and put straight back; the static
// keeps that to one time per process.
mode_t ProcessUmask()
{
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

// The list holds names each ended by a NUL, so a list of got = 14 bytes holding "user.a\0user.b\0"
// gives two names. A size of zero or an error gives an empty list.
std::vector<std::string> AttributeNames(int fd)
{
    std::vector<std::string> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0) return names;
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        // The first call only measured the list, and an attribute added between the two calls
        // makes the buffer too small, so it is measured again.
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

// The value is measured first and then read, looping on ERANGE when it grew in between. Only the
// `got` bytes actually read are set on `to`.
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

// The hint is three-state: negative means not yet known, 0 means no default ACL and 1 means one. A
// folder is asked only once for its hints, and any size above zero counts as a default ACL.
bool InheritsAcl(int folderFd, FolderHints& hints)
{
    signed char known = hints.inheritsAcl.load(std::memory_order_relaxed);
    if (known < 0) {
        known = ::fgetxattr(folderFd, "system.posix_acl_default", nullptr, 0) > 0 ? 1 : 0;
        hints.inheritsAcl.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

// Gives `to` the extended attributes of `from` (ACLs are among them). What
// `from` does not have goes too: what the folder's default ACL gave, and,
// when `exact`, what an earlier copy gave.
bool CopyAttributes(int from, int to, bool exact)
{
    // The mark is never copied, so a copy does not look half written because its source was.
    const std::vector<std::string> names = AttributeNames(from);
    for (const std::string& name : names)
        if (name != kMarkName && !CopyAttribute(from, to, name)) return false;
    // When exact, each attribute on `to` that `from` lacks is removed, and the first removal that
    // fails fails the whole copy.
    if (exact) {
        for (const std::string& name : AttributeNames(to))
            if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
                return false;
    }
    return true;
}

// What an extended attribute call's failure means for the mark.
IoStatus MarkFailure()
{
    // ENODATA means the attribute is absent, so an unmarked file reads as NotFound rather than as
    // a failure of the call.
    if (errno == ENODATA) return Failure(ErrorKind::NotFound, errno);
    return LastError();
}

} // namespace

std::string ErrorText(const IoStatus& status) { return std::strerror(status.code); }

// EACCES, EPERM and EROFS all become AccessDenied, and ENOSPC and EDQUOT both become NoSpace. Zero
// is success, and any code not listed becomes Other.
IoStatus StatusOfCode(int code)
{
    switch (code) {
    case 0: return {};
    case ENOENT: return Failure(ErrorKind::NotFound, code);
    case EEXIST: return Failure(ErrorKind::Exists, code);
    case ENOTDIR: return Failure(ErrorKind::NotFolder, code);
    case EISDIR: return Failure(ErrorKind::IsFolder, code);
    case EACCES:
    case EPERM:
    case EROFS: return Failure(ErrorKind::AccessDenied, code);
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS: return Failure(ErrorKind::NotSupported, code);
    case ENOSPC:
    case EDQUOT: return Failure(ErrorKind::NoSpace, code);
    case EFBIG: return Failure(ErrorKind::TooLarge, code);
    default: return Failure(ErrorKind::Other, code);
    }
}

// Gives each kind a code that ErrorText can word. ShortRead and Other both become EIO, and InUse
// becomes EWOULDBLOCK, matching what TryLock sees.
IoStatus StatusOfKind(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None: return {};
    case ErrorKind::NotFound: return Failure(kind, ENOENT);
    case ErrorKind::Exists: return Failure(kind, EEXIST);
    case ErrorKind::IsLink: return Failure(kind, ELOOP);
    case ErrorKind::NotFolder: return Failure(kind, ENOTDIR);
    case ErrorKind::IsFolder: return Failure(kind, EISDIR);
    case ErrorKind::AccessDenied: return Failure(kind, EACCES);
    case ErrorKind::NotSupported: return Failure(kind, EOPNOTSUPP);
    case ErrorKind::NoSpace: return Failure(kind, ENOSPC);
    case ErrorKind::TooLarge: return Failure(kind, EFBIG);
    case ErrorKind::InUse: return Failure(kind, EWOULDBLOCK);
    case ErrorKind::Outside: return Failure(kind, EXDEV);
    case ErrorKind::ShortRead:
    case ErrorKind::Other: return Failure(kind, EIO);
    }
    return Failure(ErrorKind::Other, EIO);
}

IoStatus Handle::Close()
{
    // The handle gives up the descriptor before close runs, so it no longer owns it even when
    // close fails. An empty handle closes without error.
    const NativeHandle native = release();
    if (native == kNoHandle) return {};
    return ::close(static_cast<int>(native)) == 0 ? IoStatus{} : LastError();
}

// ---- Folders ----

Result<Handle> OpenFolder(const std::string& path) { return Opened(::open(path.c_str(), kFolderFlags)); }

Result<Handle> OpenFolderIn(HandleRef folder, const std::string& relative, Follow follow)
{
    // O_DIRECTORY makes a name that is not a folder fail, and O_NOFOLLOW refuses a final link when
    // follow is No.
    const int fd = ::openat(Fd(folder), relative.c_str(), kFolderFlags | (follow == Follow::No ? O_NOFOLLOW : 0));
    if (fd >= 0) return Handle(fd);
    const int code = errno; // a link refused gives ENOTDIR or ELOOP, as the system checks
    struct stat info {};
    // A link is reported as IsLink only when fstatat confirms the name is one, since ENOTDIR or
    // ELOOP can also come from a plain file or a loop further up the path.
    if (follow == Follow::No && (code == ENOTDIR || code == ELOOP) &&
        ::fstatat(Fd(folder), relative.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return Failure(ErrorKind::IsLink, code);
    return StatusOfCode(code);
}

IoStatus MakeFolder(HandleRef folder, const std::string& name)
{
    // 0777 is narrowed by the umask, as for mkdir.
    return ::mkdirat(Fd(folder), name.c_str(), 0777) == 0 ? IoStatus{} : LastError();
}

IoStatus MakeFolderAt(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 ? IoStatus{} : LastError(); }

Result<std::vector<FolderEntry>> ListFolder(HandleRef folder)
{
    // A descriptor of its own, so that reading does not move the shared one.
    const int fd = ::openat(Fd(folder), ".", kFolderFlags);
    // Until fdopendir succeeds this function owns the descriptor, and after that closedir closes
    // it through DirCloser.
    if (fd < 0) return LastError();
    struct DirCloser {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        // fdopendir failed without taking the descriptor, so it is closed here after errno has
        // been saved.
        const IoStatus failure = LastError();
        ::close(fd);
        return failure;
    }
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on error, and only a errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return LastError();
            return entries;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry listed{std::string(name), std::nullopt, static_cast<std::uint64_t>(entry->d_ino), false};
        switch (entry->d_type) {
        case DT_REG: listed.kind = FileKind::Regular; break;
        case DT_DIR: listed.kind = FileKind::Folder; break;
        case DT_LNK: listed.kind = FileKind::Link; break;
        // DT_UNKNOWN, which some file systems give for every entry, leaves the kind empty so the
        // caller must stat the name.
        case DT_UNKNOWN: break;
        default: listed.kind = FileKind::Other; break;
        }
        entries.push_back(std::move(listed));
    }
}

// ---- Files in a folder ----

Result<Handle> OpenFileIn(HandleRef folder, const std::string& name, Access access)
{
    // O_NONBLOCK so that a FIFO without a writer cannot hold the open; O_NOFOLLOW
    // so that a name swapped for a link after it was resolved is not followed.
    const int fd = ::openat(Fd(folder), name.c_str(), AccessFlags(access) | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return Handle(fd);
    const int code = errno;
    struct stat info {};
    // ELOOP from O_NOFOLLOW becomes IsLink only when the name really is a link.
    if (code == ELOOP && ::fstatat(Fd(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return Failure(ErrorKind::IsLink, code);
    return StatusOfCode(code);
}

Result<Handle> CreateFileIn(HandleRef folder, const std::string& name, std::uint32_t permissions, Access access)
{
    // O_EXCL makes an existing name fail with Exists, even a link, and the permissions are
    // narrowed by the umask.
    return Opened(::openat(Fd(folder), name.c_str(), AccessFlags(access) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           static_cast<mode_t>(permissions)));
}

Result<Handle> CreateUnnamedFile(HandleRef folder, std::uint32_t permissions, Access access)
{
    // O_TMPFILE needs write access, so Read is opened as O_WRONLY.
    const int flags = O_TMPFILE | (access == Access::ReadWrite ? O_RDWR : O_WRONLY) | O_CLOEXEC;
    const int fd = ::openat(Fd(folder), ".", flags, static_cast<mode_t>(permissions));
    if (fd >= 0) return Handle(fd);
    const int code = errno;
    // Kernels or file systems without O_TMPFILE give one of these three codes, so all of them mean
    // NotSupported and the caller can make a named file instead.
    if (code == EOPNOTSUPP || code == EISDIR || code == EINVAL) return Failure(ErrorKind::NotSupported, code);
    return StatusOfCode(code);
}

IoStatus NameUnnamedFile(HandleRef file, HandleRef folder, const std::string& name)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(Fd(file));
    // Linking the /proc entry with AT_SYMLINK_FOLLOW gives the unnamed file a name without needing
    // privilege.
    if (::linkat(AT_FDCWD, procPath.c_str(), Fd(folder), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
    // A taken name would fail the second way too, so Exists is returned at once.
    if (errno == EEXIST) return LastError();
    // Without /proc: the direct way, which some systems allow only to the privileged.
    if (::linkat(Fd(file), "", Fd(folder), name.c_str(), AT_EMPTY_PATH) == 0) return {};
    return LastError();
}

Result<FileInfo> Stat(HandleRef file)
{
    struct stat info {};
    if (::fstat(Fd(file), &info) != 0) return LastError();
    return InfoOf(info);
}

Result<FileInfo> StatIn(HandleRef folder, const std::string& name, Follow follow)
{
    struct stat info {};
    if (::fstatat(Fd(folder), name.c_str(), &info, follow == Follow::Yes ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return LastError();
    return InfoOf(info);
}

Result<FileInfo> StatPath(const std::string& path, Follow follow)
{
    struct stat info {};
    if ((follow == Follow::Yes ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) return LastError();
    return InfoOf(info);
}

IoStatus Rename(HandleRef folder, const std::string& from, const std::string& to, std::string*)
{
    // The last parameter is unused on this system.
    return ::renameat(Fd(folder), from.c_str(), Fd(folder), to.c_str()) == 0 ? IoStatus{} : LastError();
}

IoStatus RenameNoReplace(HandleRef folder, const std::string& from, const std::string& to)
{
    if (::renameat2(Fd(folder), from.c_str(), Fd(folder), to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL means the file system lacks RENAME_NOREPLACE. The plain rename used then will replace
    // a file already at `to`.
    if (errno != EINVAL) return LastError();
    return Rename(folder, from, to); // a file system without the flag
}

// The mark is measured and then read, looping when it grew in between. An unmarked file gives
// NotFound through MarkFailure.
Result<std::string> ReadMark(HandleRef file)
{
    const std::string name(kMarkName);
    for (;;) {
        const ssize_t size = ::fgetxattr(Fd(file), name.c_str(), nullptr, 0);
        if (size < 0) return MarkFailure();
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(Fd(file), name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue; // grew meanwhile
        if (got < 0) return MarkFailure();
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
}

IoStatus SetMark(HandleRef file, std::string_view value)
{
    const std::string name(kMarkName);
    return ::fsetxattr(Fd(file), name.c_str(), value.data(), value.size(), 0) == 0 ? IoStatus{} : MarkFailure();
}

IoStatus ClearMark(HandleRef file)
{
    const std::string name(kMarkName);
    if (::fremovexattr(Fd(file), name.c_str()) == 0) return {};
    const IoStatus failure = MarkFailure();
    // A file with no mark counts as cleared, so clearing twice succeeds.
    return failure.kind == ErrorKind::NotFound ? IoStatus{} : failure;
}

Result<FileTime> BirthTime(HandleRef file)
{
    struct statx info {};
    // statx can succeed without a birth time, so the returned mask is checked and its absence
    // becomes NotSupported.
    if (::statx(Fd(file), "", AT_EMPTY_PATH, STATX_BTIME, &info) != 0) return LastError();
    if ((info.stx_mask & STATX_BTIME) == 0) return StatusOfKind(ErrorKind::NotSupported);
    return FileTime{static_cast<std::int64_t>(info.stx_btime.tv_sec), static_cast<std::int32_t>(info.stx_btime.tv_nsec)};
}

IoStatus TryLock(HandleRef file)
{
    // The flock lock belongs to the open file description and lasts until every descriptor on it
    // is closed. LOCK_NB makes a lock held elsewhere return InUse at once instead of waiting.
    if (::flock(Fd(file), LOCK_EX | LOCK_NB) == 0) return {};
    if (errno == EWOULDBLOCK) return Failure(ErrorKind::InUse, errno);
    return LastError();
}

IoStatus Remove(HandleRef folder, const std::string& name)
{
    return ::unlinkat(Fd(folder), name.c_str(), 0) == 0 ? IoStatus{} : LastError();
}

bool MayWrite(HandleRef folder, const std::string& name)
{
    // The superuser passes without asking. Otherwise AT_EACCESS checks the effective ids, and a
    // link is checked itself rather than its target.
    return IsAdministrator() || ::faccessat(Fd(folder), name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
}

// ---- Reading and writing ----

Result<std::size_t> ReadAt(HandleRef file, std::uint64_t offset, char* to, std::size_t size)
{
    for (;;) {
        // The read is retried only when a signal interrupts it, and a short count goes back to the
        // caller as it is.
        const ssize_t got = ::pread(Fd(file), to, size, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return LastError();
    }
}

Result<std::size_t> ReadNext(HandleRef file, char* to, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(Fd(file), to, size);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) return LastError();
    }
}

Result<std::size_t> WriteAt(HandleRef file, std::uint64_t offset, std::string_view bytes)
{
    for (;;) {
        // A short write goes back to the caller as its count, and only EINTR is retried.
        const ssize_t written = ::pwrite(Fd(file), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return LastError();
    }
}

Result<std::size_t> WriteNext(HandleRef file, std::string_view bytes)
{
    for (;;) {
        const ssize_t written = ::write(Fd(file), bytes.data(), bytes.size());
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return LastError();
    }
}

Result<std::uint64_t> Position(HandleRef file)
{
    const off_t at = ::lseek(Fd(file), 0, SEEK_CUR);
    if (at < 0) return LastError();
    return static_cast<std::uint64_t>(at);
}

IoStatus Truncate(HandleRef file, std::uint64_t size)
{
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? IoStatus{} : LastError();
}

IoStatus CopyContent(HandleRef from, HandleRef to, std::uint64_t size)
{
    // Both offsets start at 0 and copy_file_range moves them itself, so each successful call only
    // loops.
    const off_t end = static_cast<off_t>(size);
    off_t in = 0, out = 0;
    while (in < end) {
        const ssize_t n = ::copy_file_range(Fd(from), &in, Fd(to), &out, static_cast<std::size_t>(end - in), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        // No bytes before `end` means the source is shorter than `size`.
        if (n == 0) return StatusOfKind(ErrorKind::ShortRead);
        // Not offered between these file systems: by hand.
        char buffer[1 << 16];
        while (in < end) {
            const Result<std::size_t> got =
                ReadAt(from, static_cast<std::uint64_t>(in), buffer, static_cast<std::size_t>(std::min<off_t>(sizeof buffer, end - in)));
            if (!got) return got.status();
            if (*got == 0) return StatusOfKind(ErrorKind::ShortRead);
            for (std::string_view left(buffer, *got); !left.empty();) {
                const Result<std::size_t> written = WriteAt(to, static_cast<std::uint64_t>(out), left);
                if (!written) return written.status();
                // A write of no bytes would loop for ever, so it is taken as a full device.
                if (*written == 0) return StatusOfKind(ErrorKind::NoSpace);
                left.remove_prefix(*written);
                out += static_cast<off_t>(*written);
            }
            in += static_cast<off_t>(*got);
        }
    }
    return {};
}

// ---- Flushing ----

IoStatus Flush(HandleRef file) { return ::fsync(Fd(file)) == 0 ? IoStatus{} : StatusOfFlushCode(errno); }

IoStatus FlushData(HandleRef file) { return ::fdatasync(Fd(file)) == 0 ? IoStatus{} : StatusOfFlushCode(errno); }

IoStatus FlushFolder(HandleRef folder) { return ::fsync(Fd(folder)) == 0 ? IoStatus{} : StatusOfFlushCode(errno); }

IoStatus StatusOfFlushCode(int code)
{
    // What fsync gives for objects without synchronization (folders on some
    // network and FUSE file systems, read-only mounts) and file systems or
    // FUSE servers without the operation. EIO, ENOSPC, EDQUOT and the rest
    // mean written bytes may never reach the disk.
    switch (code) {
    case EINVAL:
    case EROFS:
    case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
    case ENOTSUP:
#endif
    case ENOSYS: return Failure(ErrorKind::NotSupported, code);
    default: return StatusOfCode(code);
    }
}

std::vector<IoStatus> FlushTogether(std::span<const HandleRef> files)
{
    // One flush per file system holds every file on it: a flush per file
    // costs a journal commit each.
    std::vector<IoStatus> statuses(files.size());
    // Each entry pairs a device with the outcome of its one syncfs. With three files of which two
    // share a device, there are two syncfs calls and those two files share one status.
    std::vector<std::pair<dev_t, IoStatus>> devices;
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat info {};
        if (::fstat(Fd(files[i]), &info) != 0) {
            // A file that cannot be stat'ed gets its own error and causes no syncfs.
            statuses[i] = LastError();
            continue;
        }
        auto done = std::find_if(devices.begin(), devices.end(), [&](const auto& d) { return d.first == info.st_dev; });
        if (done == devices.end()) {
            devices.emplace_back(info.st_dev, ::syncfs(Fd(files[i])) == 0 ? IoStatus{} : StatusOfFlushCode(errno));
            done = devices.end() - 1;
        }
        statuses[i] = done->second;
    }
    return statuses;
}

// Only starts writing the dirty pages and neither waits nor reports, so nothing is durable until a
// flush.
void StartWriteBack(HandleRef file) { ::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE); }

// ---- What makes a file that file ----

bool GiveMetadata(HandleRef from, const FileInfo& fromInfo, HandleRef to, HandleRef folder,
                  const FileInfo& folderInfo, FolderHints& hints, bool fresh)
{
    // What a new file got anyway, so that only differences cost a call.
    static const uid_t newOwner = ::geteuid();
    static const gid_t ownGroup = ::getegid();
    const auto mode = static_cast<mode_t>(fromInfo.permissions & 07777);
    const gid_t newGroup = (folderInfo.permissions & S_ISGID) ? static_cast<gid_t>(folderInfo.group) : ownGroup;
    const bool inheritsAcl = InheritsAcl(Fd(folder), hints);
    // `fresh` means `to` was just created here, owned by the effective user with the group a
    // set-group-id folder gives or the process's own. It needs fchmod only when set-id bits are
    // asked for, a default ACL may have changed the mode, or the umask removed bits: 0664 under
    // 022 became 0644, which differs.
    bool chmodNeeded = !fresh || inheritsAcl || (mode & 07000) != 0 || mode != (mode & 0777 & ~ProcessUmask());
    if (!fresh || fromInfo.owner != newOwner || fromInfo.group != newGroup) {
        if (::fchown(Fd(to), static_cast<uid_t>(fromInfo.owner), static_cast<gid_t>(fromInfo.group)) != 0)
            return false; // not ours to give
        chmodNeeded = true; // a change of owner clears the set-id bits
    }
    if (chmodNeeded && ::fchmod(Fd(to), mode) != 0) return false;
    // Attributes are copied only when `from` is a valid handle, and exactly when `to` is old or
    // carries an ACL from the folder.
    return !from.valid() || CopyAttributes(Fd(from), Fd(to), !fresh || inheritsAcl);
}

// ---- Paths ----

Result<std::string> RealPath(const std::string& path)
{
    // realpath allocates the result when given null, and the unique_ptr frees it on both paths.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return LastError();
    return std::string(real.get());
}

std::string TemporaryFolderPath()
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmp && *tmp ? tmp : "/tmp";
}

// True only for a path that begins with '/'.
bool StartsElsewhere(std::string_view path) { return path.starts_with('/'); }

std::string PathAsGiven(const std::string& path) { return path; }

// Names are compared byte for byte, so the key is the name itself.
std::string NameKey(std::string_view name) { return std::string(name); }

// ---- The process ----

Result<std::string> CurrentFolder()
{
    // Straight from getcwd, so a current folder that has been removed fails
    // instead of leaving a stale name.
    std::string buffer(PATH_MAX, '\0');
    // On ERANGE the buffer doubles and getcwd is asked again; any other failure, such as a removed
    // current folder, is returned.
    while (!::getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) return StatusOfCode(errno);
        buffer.resize(buffer.size() * 2);
    }
    // The buffer is cut at the terminating NUL, so the result holds the path alone.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

IoStatus ChangeFolder(const std::string& path)
{
    if (::chdir(path.c_str()) != 0) return StatusOfCode(errno);
    return IoStatus::Ok();
}

std::uint64_t ProcessId()
{
    // The pid is read once and kept for the process's life.
    static const auto pid = static_cast<std::uint64_t>(::getpid());
    return pid;
}

bool ProcessAlive(std::uint64_t pid)
{
    if (pid == 0) return true; // no process of its own: never taken for gone
    // A value above INT_MAX cannot be a pid_t, so no process has it.
    if (pid > static_cast<std::uint64_t>(INT_MAX)) return false;
    // EPERM means the process exists but belongs to someone else, so only ESRCH counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::uint32_t EffectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

bool IsAdministrator() { return ::geteuid() == 0; }

void FailWritesPastSizeLimit()
{
    static std::once_flag once;
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG, which becomes TooLarge,
    // instead of ending the process; call_once sets this a single time.
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

std::optional<std::size_t> OpenFileLimit()
{
    struct rlimit open {};
    // An unlimited soft limit, or one that cannot be read, gives no number.
    if (::getrlimit(RLIMIT_NOFILE, &open) != 0 || open.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::size_t>(open.rlim_cur);
}

// ---- Standard streams ----

std::optional<HandleRef> HandleOfStream(std::FILE* stream)
{
    const int fd = ::fileno(stream);
    // fileno gives a negative value for a stream with no descriptor.
    if (fd < 0) return std::nullopt;
    return HandleRef(static_cast<NativeHandle>(fd));
}

bool IsTerminal(std::FILE* stream)
{
    const int fd = ::fileno(stream);
    return fd >= 0 && ::isatty(fd) == 1;
}

// A terminal here takes the bytes as they are.
bool WriteToConsole(std::FILE*, std::string_view) { return false; }

} // namespace sveltra::os
