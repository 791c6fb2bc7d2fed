#include "FileAccess.h"

#include "FileDescriptor.h"
#include "MemoryAdvice.h"
#include "PlatformErrors.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sveltra {
namespace {

// The temporary file of a replacement: removed unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pathTemplate) : path_(std::move(pathTemplate)) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (created_) ::unlink(path_.c_str());
    }
    // Creates the file from the XXXXXX template; -1 when that fails.
    int create()
    {
        int fd = ::mkostemp(path_.data(), O_CLOEXEC);
        created_ = fd >= 0;
        return fd;
    }
    bool renameTo(const std::string& target)
    {
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        created_ = false;
        return true;
    }

private:
    std::string path_;
    bool created_ = false;
};

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

// The file a write to `path` lands in: symbolic links in the last component
// are followed, so the link itself stays and keeps pointing at its target.
// A missing file (or a dangling link) resolves to where it would be created.
std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0) return current;
        target.resize(static_cast<std::size_t>(length));
        current = (!target.empty() && target.front() == '/') ? target : FolderOf(current) + target;
    }
    return current;
}

void WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw EWriteError();
        }
        if (written == 0) throw EWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncFolder(const std::string& file)
{
    std::string folder = FolderOf(file);
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Best effort: the rename is already done, and some file systems refuse this.
    if (dir.get() >= 0) ::fsync(dir.get());
}

} // namespace

std::string ReadWholeFile(const std::string& path)
{
    // O_NONBLOCK so that a FIFO without a writer cannot hold the open.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw EFOpenError(path);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(path);

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EReadError();
        }
        if (got == 0) throw EReadError();  // fewer bytes than the size promised
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

void ReplaceFileContent(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolveLinks(path);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        // No write bit at all is the read-only attribute, which root obeys too.
        if (!S_ISREG(old.st_mode) || (old.st_mode & 0222) == 0) throw EFCreateError(path);
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) throw EFCreateError(path);
    }

    // A dot name keeps the half-written file out of every file list. The name
    // is cut so that, with the dot and the suffix, it still fits where the
    // file's own name does (255 bytes).
    std::string name = target.substr(FolderOf(target).size(), 200);
    TemporaryFile temp(FolderOf(target) + "." + name + ".XXXXXX");
    FileDescriptor fd(temp.create());
    if (fd.get() < 0) throw EFCreateError(path);

    if (exists) {
        // Owner first: a change of owner clears the set-id bits that fchmod then
        // restores. Without the old owner (not root) the set-id bits are dropped.
        const bool ownerKept = ::fchown(fd.get(), old.st_uid, old.st_gid) == 0;
        const mode_t mode = old.st_mode & (ownerKept ? 07777 : 01777);
        if (::fchmod(fd.get(), mode) != 0) throw EFCreateError(path);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(fd.get(), 0666 & ~mask) != 0) throw EFCreateError(path);
    }

    WriteAll(fd.get(), bytes);
    if (::fsync(fd.get()) != 0) throw EWriteError();
    if (!fd.close()) throw EWriteError();
    if (!temp.renameTo(target)) throw EWriteError();
    SyncFolder(target);
}

} // namespace sveltra
