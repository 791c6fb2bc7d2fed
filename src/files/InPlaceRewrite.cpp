#include "files/InPlaceRewrite.h"

#include "files/ByteTransfers.h"
#include "files/Flushes.h"
#include "files/PlatformErrors.h"
#include "files/RewriteJournal.h"
#include "files/SaveChecks.h"

#include <optional>

namespace sveltra {

void RewriteInPlace(const PinnedFile& file, std::string_view bytes)
{
    os::FailWritesPastSizeLimit();
    CheckWritable(file);
    const os::HandleRef folder = file.Folder().handle;
    // Never through a link, never blocking: a name swapped for a link or a
    // FIFO since the load fails here instead of being written through.
    os::Result<os::Handle> target = os::OpenFileIn(folder, file.Name(), os::Access::Write);
    if (!target) ThrowUnreachable(file);
    const os::Result<os::FileInfo> now = os::Stat(*target);
    if (!now || !file.IsLoadedFile(*now)) throw EFChangedError(file.Path());

    std::optional<os::Handle> source;
    os::HandleRef from = file.ReadHandle();
    if (!from.valid()) {
        os::Result<os::Handle> opened = os::OpenFileIn(folder, file.Name(), os::Access::Read);
        if (opened) from = source.emplace(opened.take());
    }
    const os::Result<os::FileInfo> fromInfo = from.valid() ? os::Stat(from) : os::StatusOfKind(os::ErrorKind::Other);
    if (!fromInfo || fromInfo->id != now->id) throw EWriteError();
    // Complete and on disk, under a name that says whose it is, before the
    // first byte of the file changes.
    RewriteJournal journal(file, *now, from);
    journal.Mark(*target, file.Path());

    try {
        WriteAllAt(*target, 0, bytes);
        if (!os::Truncate(*target, bytes.size()).ok() || FlushFailed(os::Flush(*target))) throw EWriteError();
    } catch (const EWriteError&) {
        if (!journal.PutBack(*target)) throw EFNotRestoredError(file.Path(), journal.Path());
        throw;
    }
    journal.Finish(*target, file.Path());
}

} // namespace sveltra
