#include "FolderBeneath.h"

#include "FileMask.h"
#include "FolderListing.h"
#include "PlatformErrors.h"

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace sveltra {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

MaskPiece SplitMaskPiece(std::string_view piece)
{
    MaskPiece split;
    const std::size_t slash = piece.rfind('/');
    if (slash == std::string_view::npos) {
        split.pattern = piece;
        return split;
    }
    split.pattern = piece.substr(slash + 1);
    const std::string_view folder = piece.substr(0, slash);
    split.leaves = folder.empty() || folder.front() == '/'; // "/x" splits as "" and "x"
    for (std::size_t start = 0; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") split.leaves = true;
        if (!split.folder.empty()) split.folder += '/';
        split.folder += name;
    }
    return split;
}

std::optional<std::string> PieceLeavingFolder(std::string_view mask)
{
    for (const std::string& piece : SplitMask(mask))
        if (SplitMaskPiece(piece).leaves) return piece;
    return std::nullopt;
}

FileDescriptor OpenFolderBeneath(int baseFd, std::string_view folderPart)
{
    if (folderPart.starts_with('/')) {
        errno = EXDEV;
        return FileDescriptor(-1);
    }
    // A descriptor of its own even for the folder itself, so that the caller
    // may read it without moving the base's position.
    FileDescriptor current(::openat(baseFd, ".", kFolderFlags));
    for (std::size_t start = 0; current.get() >= 0 && start < folderPart.size();) {
        std::size_t end = folderPart.find('/', start);
        if (end == std::string_view::npos) end = folderPart.size();
        const std::string name(folderPart.substr(start, end - start));
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            errno = EXDEV;
            return FileDescriptor(-1);
        }
        FileDescriptor next(::openat(current.get(), name.c_str(), kFolderFlags));
        if (next.get() < 0) {
            // O_NOFOLLOW with O_DIRECTORY says ENOTDIR for a link; say what it is.
            const int error = errno;
            struct stat info {};
            const bool link =
                ::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            errno = link ? ELOOP : error;
            return FileDescriptor(-1);
        }
        current = std::move(next);
    }
    return current;
}

FolderRef OpenFolderBeneath(const FolderRef& base, std::string_view folderPart)
{
    auto folder = std::make_shared<OpenFolder>(
        OpenFolder{OpenFolderBeneath(base->fd.get(), folderPart),
                   folderPart.empty() ? base->path : FullPathInFolder(base->path, folderPart),
                   {}});
    if (folder->fd.get() < 0 || ::fstat(folder->fd.get(), &folder->info) != 0) throw EInOutError(errno);
    return folder;
}

} // namespace sveltra
