/*
 * Lists the folder and removes each entry whose name is a temporary name of a process that no
 * longer exists. It keeps anything that is not a regular file and, unless the caller is
 * administrator, anything owned by another user.
 */
#include "StaleTemporaries.h"

#include "TemporaryNames.h"

#include <vector>

namespace sveltra {

void RemoveStaleTemporaries(const OpenFolder& folder)
{
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder.handle);
    if (!entries) return;
    const std::uint32_t me = os::EffectiveUser();
    const bool administrator = os::IsAdministrator();
    for (const os::FolderEntry& entry : *entries) {
        const std::optional<std::uint64_t> pid = TemporaryNameProcess(entry.name);
        if (!pid || *pid == 0 || os::ProcessAlive(*pid)) continue;
        const os::Result<os::FileInfo> info = os::StatIn(folder.handle, entry.name, os::Follow::No);
        if (!info || !info->IsRegular() || (!administrator && info->owner != me)) continue;
        (void)os::Remove(folder.handle, entry.name);
    }
}

} // namespace sveltra
