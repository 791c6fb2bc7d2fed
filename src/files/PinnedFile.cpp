#include "PinnedFile.h"

#include "MemoryAdvice.h"
#include "PlatformErrors.h"
#include "RewriteJournal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace sveltra {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// O_NONBLOCK so that a FIFO without a writer cannot hold the open; O_NOFOLLOW
// so that a name swapped for a link after it was resolved is not followed.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;

struct FolderAndName {
    std::string folder;
    std::string name;
};

FolderAndName Split(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

FolderRef OpenFolderAt(const std::string& path)
{
    auto folder = std::make_shared<OpenFolder>(OpenFolder{FileDescriptor(::open(path.c_str(), kFolderFlags)), path, {}});
    if (folder->fd.get() < 0 || ::fstat(folder->fd.get(), &folder->info) != 0) throw EInOutError(errno);
    return folder;
}

ELinkPassedOver::ELinkPassedOver(const std::string& path)
    : std::runtime_error(path + ": symbolic link passed over")
{
}

PinnedFile::PinnedFile(FolderRef folder, std::string name, std::string path)
    : folder_(std::move(folder)), name_(std::move(name)), path_(std::move(path))
{
}

PinnedFile PinnedFile::OpenNamed(const std::string& path)
{
    // The final target of every link on the way, resolved once, here.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) throw EFOpenError(path);
    FolderAndName parts = Split(real.get());
    FolderRef folder;
    try {
        folder = OpenFolderAt(parts.folder);
    } catch (const EInOutError&) {
        throw EFOpenError(path);
    }
    MendFolder(*folder);
    PinnedFile file(std::move(folder), std::move(parts.name), path);
    file.fd_ = FileDescriptor(::openat(file.folder_->fd.get(), file.name_.c_str(), kReadFlags));
    if (file.fd_.get() < 0 || ::fstat(file.fd_.get(), &file.loaded_) != 0 || !S_ISREG(file.loaded_.st_mode))
        throw EFOpenError(path);
    file.MendIfJournaled();
    return file;
}

PinnedFile PinnedFile::OpenInFolder(FolderRef folder, const std::string& name, const std::string& path)
{
    MendFolder(*folder);
    PinnedFile file(std::move(folder), name, path);
    file.fd_ = FileDescriptor(::openat(file.folder_->fd.get(), name.c_str(), kReadFlags));
    if (file.fd_.get() < 0) {
        struct stat info {};
        if (errno == ELOOP && ::fstatat(file.folder_->fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(info.st_mode))
            throw ELinkPassedOver(path);
        throw EFOpenError(path);
    }
    if (::fstat(file.fd_.get(), &file.loaded_) != 0 || !S_ISREG(file.loaded_.st_mode)) throw EFOpenError(path);
    file.MendIfJournaled();
    return file;
}

void PinnedFile::MendIfJournaled()
{
    if (MendOpenedFile(*folder_, name_, path_, loaded_) && ::fstat(fd_.get(), &loaded_) != 0) throw EFOpenError(path_);
}

std::string PinnedFile::Read()
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(loaded_.st_size));
    AdviseHugePages(bytes.data(), bytes.capacity());
    bytes.resize(static_cast<std::size_t>(loaded_.st_size));
    ReadFileAt(fd_.get(), 0, bytes.data(), bytes.size());
    // The size is only what the file system says: files under /proc say 0
    // and have content. What lies past it is read to the end.
    char more[16 * 1024];
    for (;;) {
        const ssize_t got = ::pread(fd_.get(), more, sizeof more, static_cast<off_t>(bytes.size()));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EReadError();
        }
        if (got == 0) return bytes;
        bytes.append(more, static_cast<std::size_t>(got));
    }
}

void ReadFileAt(int fd, std::uint64_t offset, char* to, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::pread(fd, to + filled, size - filled, static_cast<off_t>(offset + filled));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw EReadError();
        }
        if (got == 0) throw EReadError(); // fewer bytes than the size promised
        filled += static_cast<std::size_t>(got);
    }
}

bool PinnedFile::IsLoadedFile(const struct stat& info) const
{
    return S_ISREG(info.st_mode) && info.st_dev == loaded_.st_dev && info.st_ino == loaded_.st_ino &&
           info.st_size == loaded_.st_size && info.st_mtim.tv_sec == loaded_.st_mtim.tv_sec &&
           info.st_mtim.tv_nsec == loaded_.st_mtim.tv_nsec;
}

} // namespace sveltra
