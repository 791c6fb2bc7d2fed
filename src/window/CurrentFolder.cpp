/*
 * Wraps the file seam's current-folder calls, turning a failed change into EInOutError or a line
 * on the standard error stream.
 */
#include "window/CurrentFolder.h"

#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"

#include <cstdio>

namespace sveltra {

std::string CurrentFolderPath()
{
    const os::Result<std::string> folder = os::CurrentFolder();
    return folder ? *folder : std::string();
}

std::string EnterFolder(const std::string& folder)
{
    const os::IoStatus entered = os::ChangeFolder(folder);
    if (!entered.ok())
        throw EInOutError(entered);
    // Read back from the system, so a relative path comes back as the system reports it.
    return CurrentFolderPath();
}

void ReturnToFolder(const std::string& folder) noexcept
{
    const os::IoStatus back = os::ChangeFolder(folder);
    if (!back.ok())
        std::fprintf(stderr, "cannot go back to folder %s: %s\n", folder.c_str(), os::ErrorText(back).c_str());
}

} // namespace sveltra
