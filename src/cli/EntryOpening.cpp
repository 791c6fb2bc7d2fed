/*
 * Opens one listed entry of a folder as a pinned file and sorts the result into opened, a link
 * passed over, or vanished.
 */
#include "EntryOpening.h"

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
        // After a failed open, a stat that does not follow links separates a name that is gone
        // (ENOENT, so Vanished) from every other fault, which rethrows the open error.
        struct stat info {};
        if (::fstatat(folder->fd.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return EntryState::Vanished;
        throw;
    }
}

} // namespace sveltra::cli
