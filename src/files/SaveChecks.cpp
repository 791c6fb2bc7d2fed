/*
 * Decides, before a save writes, whether the pinned file's name still holds the loaded file and
 * whether it may be written, raising EFChangedError or EFCreateError.
 */
#include "files/SaveChecks.h"

#include "files/PlatformErrors.h"

namespace sveltra {

bool NameHoldsLoadedFile(const PinnedFile& file)
{
    const os::Result<os::FileInfo> now = os::StatIn(file.Folder().handle, file.Name(), os::Follow::No);
    return now && file.IsLoadedFile(*now);
}

void ThrowUnreachable(const PinnedFile& file)
{
    // A changed name takes precedence, so a refusal caused by a swapped file reports the change,
    // not a permission error.
    if (!NameHoldsLoadedFile(file)) throw EFChangedError(file.Path());
    throw EFCreateError(file.Path());
}

void CheckWritable(const PinnedFile& file)
{
    // Checked before asking the system, so a file without write bits fails even for root.
    if (file.Loaded().ReadOnly()) throw EFCreateError(file.Path());
    if (!os::MayWrite(file.Folder().handle, file.Name())) ThrowUnreachable(file);
}

} // namespace sveltra
