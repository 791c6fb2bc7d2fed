/*
 * Leaves a file as a rewrite in place killed part-way would leave it: it opens the file for
 * writing in its folder, builds a complete journal from its current state, marks the file,
 * overwrites its start with `partial` and returns the journal's path.
 */
#include "InterruptedRewrite.h"

#include "files/ByteTransfers.h"
#include "files/PlatformErrors.h"
#include "files/RewriteJournal.h"

namespace sveltra::test {

std::string InterruptRewrite(const std::string& path, std::string_view partial)
{
    PinnedFile file = PinnedFile::OpenNamed(path);
    os::Result<os::Handle> target = os::OpenFileIn(file.Folder().handle, file.Name(), os::Access::Write);
    if (!target) throw EFCreateError(path, target.status());
    const os::Result<os::FileInfo> info = os::Stat(*target);
    if (!info) throw EFCreateError(path, info.status());
    RewriteJournal journal(file, *info, file.ReadHandle());
    journal.Mark(*target, path);
    WriteAllAt(*target, 0, partial);
    // The journal's lock goes with it, as with a killed run.
    return journal.Path();
}

} // namespace sveltra::test
