#include "InPlaceRewrite.h"

#include "ByteTransfers.h"
#include "PlatformErrors.h"
#include "SaveChecks.h"
#include "TemporaryNames.h"

#include <optional>
#include <string>

namespace sveltra {
namespace {

constexpr std::string_view kBackupMarker = ".sveltra-backup-";

} // namespace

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

    // The safety copy: beside the file, or in the temporary folder when the
    // file's own folder is closed to us.
    std::optional<os::Handle> tempFolder;
    std::string copyName;
    os::Result<os::Handle> copy =
        CreateUniquelyNamed(folder, HiddenPrefix(file.Name(), kBackupMarker), 0600, os::Access::ReadWrite, copyName);
    if (!copy) {
        os::Result<os::Handle> opened = os::OpenFolder(os::TemporaryFolderPath());
        if (!opened) throw EFCreateError(file.Path());
        tempFolder.emplace(opened.take());
        copy = CreateUniquelyNamed(*tempFolder, "sveltra-backup-" + file.Name().substr(0, 200) + "-", 0600,
                                   os::Access::ReadWrite, copyName);
        if (!copy) throw EFCreateError(file.Path());
    }
    const os::HandleRef copyFolder = tempFolder ? os::HandleRef(*tempFolder) : folder;
    const auto removeCopy = [&] { (void)os::Remove(copyFolder, copyName); };

    std::optional<os::Handle> source;
    os::HandleRef from = file.ReadHandle();
    if (!from.valid()) {
        os::Result<os::Handle> opened = os::OpenFileIn(folder, file.Name(), os::Access::Read);
        if (opened) from = source.emplace(opened.take());
    }
    const auto isTarget = [&](os::HandleRef handle) {
        const os::Result<os::FileInfo> info = os::Stat(handle);
        return info && info->id == now->id;
    };
    if (!from.valid() || !isTarget(from) || !os::CopyContent(from, *copy, now->size).ok() ||
        !os::Flush(*copy).ok() || !os::Flush(copyFolder).ok()) {
        removeCopy();
        throw EWriteError();
    }

    try {
        WriteAllAt(*target, 0, bytes);
        if (!os::Truncate(*target, bytes.size()).ok() || !os::Flush(*target).ok()) throw EWriteError();
    } catch (const EWriteError&) {
        // Put the old bytes back; only when that worked is the copy no longer needed.
        if (os::CopyContent(*copy, *target, now->size).ok() && os::Truncate(*target, now->size).ok() &&
            os::Flush(*target).ok())
            removeCopy();
        throw;
    }
    removeCopy();
}

} // namespace sveltra
