/*
 * Opens one listed entry and sorts the result: opened, a link that was passed over, or a name gone
 * since the listing. Any other failure to open is raised again.
 */
#include "files/EntryOpening.h"

#include "files/PlatformErrors.h"

namespace sveltra {

EntryState OpenEntry(const FolderRef& folder, const std::string& name, const std::string& path,
                     std::optional<PinnedFile>& file)
{
    try {
        file.emplace(PinnedFile::OpenInFolder(folder, name, path));
        return EntryState::Opened;
    } catch (const ELinkPassedOver&) {
        return EntryState::Link;
    } catch (const EFOpenError&) {
        if (EntryIsGone(*folder, name)) return EntryState::Vanished;
        throw;
    }
}

bool EntryIsGone(const OpenFolder& folder, const std::string& name)
{
    // Links are not followed, so a dangling link still counts as present.
    return os::StatIn(folder.handle, name, os::Follow::No).kind() == os::ErrorKind::NotFound;
}

} // namespace sveltra
