#include "EntryOpening.h"

#include "FolderListing.h"
#include "PlatformErrors.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace sveltra::cli {

EntryState OpenEntry(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::optional<PinnedFile>& file)
{
    try {
        file.emplace(PinnedFile::OpenInFolder(folder, name, path));
        return EntryState::Opened;
    } catch (const ELinkPassedOver&) {
        return EntryState::Link;
    } catch (const EFOpenError&) {
        struct stat info {};
        if (::fstatat(folder->fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return EntryState::Vanished;
        throw;
    }
}

EntryState OpenListedEntry(const std::string& folder, const std::string& entryPath, std::string& path,
                           std::optional<PinnedFile>& file)
{
    path = entryPath.starts_with('/') ? entryPath : FullPathInFolder(folder, entryPath);
    const std::size_t slash = path.rfind('/');
    FolderRef where;
    try {
        where = OpenFolderAt(slash == 0 ? std::string("/") : path.substr(0, slash));
    } catch (const EInOutError&) {
        throw EFOpenError(path);
    }
    return OpenEntry(where, path.substr(slash + 1), path, file);
}

} // namespace sveltra::cli
