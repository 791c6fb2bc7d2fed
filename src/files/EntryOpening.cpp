#include "EntryOpening.h"

#include "FolderListing.h"
#include "PlatformErrors.h"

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

ListedEntry LocateListedEntry(const std::string& folder, const std::string& entryPath)
{
    std::string path = entryPath.starts_with('/') ? entryPath : FullPathInFolder(folder, entryPath);
    FolderAndName place = SplitPath(path);
    return {std::move(path), std::move(place)};
}

EntryState OpenListedEntry(const std::string& folder, const std::string& entryPath, std::string& path,
                           std::optional<PinnedFile>& file)
{
    ListedEntry entry = LocateListedEntry(folder, entryPath);
    path = entry.path;
    FolderRef where;
    try {
        where = OpenFolderAt(entry.place.folder);
    } catch (const EInOutError&) {
        throw EFOpenError(path);
    }
    return OpenEntry(where, entry.place.name, path, file);
}

bool EntryIsGone(const OpenFolder& folder, const std::string& name)
{
    return os::StatIn(folder.handle, name, os::Follow::No).kind() == os::ErrorKind::NotFound;
}

} // namespace sveltra
