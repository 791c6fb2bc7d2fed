#include "files/Replacement.h"

#include "files/ByteTransfers.h"
#include "files/Flushes.h"
#include "files/FolderListing.h"
#include "files/GrowingFileFlush.h"
#include "files/PlatformErrors.h"
#include "files/SaveChecks.h"
#include "files/TemporaryNames.h"

#include <utility>
#include <vector>

namespace sveltra {
namespace {

// The metadata a replacement takes: owner, group and mode, and the change
// time, which any change of metadata (attributes included) moves on.
// Compared as well as the time, which may tick too coarsely to tell two
// changes apart.
bool SameMetadata(const os::FileInfo& a, const os::FileInfo& b)
{
    return a.permissions == b.permissions && a.owner == b.owner && a.group == b.group && a.changed == b.changed;
}

} // namespace

PreparedReplacement::PreparedReplacement(const PinnedFile& file, std::string_view bytes)
{
    Prepare(file);
    if (InPlace()) return;
    try {
        temp_->Write(bytes);
    } catch (...) {
        temp_.reset();
        throw;
    }
}

PreparedReplacement::PreparedReplacement(const PinnedFile& file, const ContentSource& content)
{
    Prepare(file);
    if (InPlace()) return;
    try {
        GrowingFileFlush flush(temp_->Handle());
        content([this, &flush](std::string_view piece) {
            temp_->Write(piece);
            flush.Grew();
        });
        CheckFlush(flush.Stop()); // a failure one flush saw may not show again
    } catch (...) {
        temp_.reset();
        throw;
    }
}

void PreparedReplacement::Prepare(const PinnedFile& file)
{
    CheckWritable(file);
    // The metadata as loaded, which the new file takes; PutInPlace takes it
    // again if it changed since (the change time says so) before the rename.
    given_ = file.Loaded();
    if (given_.links > 1) return; // the other names must see the new bytes too

    const OpenFolder& folder = file.Folder();
    os::Result<TempFile> temp =
        TempFile::Create(folder.handle, folder.hints, file.Name(), given_.permissions & 0777);
    if (!temp) {
        if (temp.kind() == os::ErrorKind::AccessDenied) return; // the folder is closed to us; the file may not be
        throw EFCreateError(file.Path(), temp.status());
    }
    if (!os::GiveMetadata(file.ReadHandle(), given_, temp->Handle(), folder.handle, folder.info, folder.hints))
        return; // the new file would not be the same file; the temporary one goes
    temp_.emplace(temp.take());
}

// What "the same file" means at each moment of a replacement:
// - its bytes: device, inode, size and modification time (ns) as at load;
//   a name that holds anything else is a changed file, and nothing is written;
// - its metadata: owner, group, mode and change time (ns) as when the new
//   file took them (os::GiveMetadata), the attributes read right after that.
//   Metadata changed between load and save is taken as it is at save time;
//   changed again after that, it is taken again, just before the rename,
//   and the file is a changed file if it moves once more meanwhile or the
//   process cannot give it (an owner not ours to give).
// Only the rename itself then stands between the last look and the
// replacement.
void PreparedReplacement::PutInPlace(const PinnedFile& file)
{
    const OpenFolder& folder = file.Folder();
    os::FileInfo now;
    const auto look = [&] {
        const os::Result<os::FileInfo> info = os::StatIn(folder.handle, file.Name(), os::Follow::No);
        if (info) now = *info;
        return info && file.IsLoadedFile(now);
    };
    if (!look()) throw EFChangedError(file.Path());
    if (!SameMetadata(now, given_)) {
        std::optional<os::Handle> reread;
        os::HandleRef from = file.ReadHandle();
        if (!from.valid()) {
            os::Result<os::Handle> opened = os::OpenFileIn(folder.handle, file.Name(), os::Access::Read);
            if (opened) from = reread.emplace(opened.take());
        }
        given_ = now;
        if (!from.valid() || now.links > 1 ||
            !os::GiveMetadata(from, given_, temp_->Handle(), folder.handle, folder.info, folder.hints, false) ||
            !look() || !SameMetadata(now, given_))
            throw EFChangedError(file.Path());
    }
    // A failure leaves the temporary file to the destructor, which removes it.
    std::string aside;
    if (const os::IoStatus renamed = temp_->RenameOver(file.Name(), &aside); !renamed.ok()) {
        if (!aside.empty()) throw EFNotRestoredError(file.Path(), FullPathInFolder(folder.path, aside));
        throw EFCreateError(file.Path(), renamed);
    }
    temp_.reset();
}

void SaveFile(PinnedFile& file, std::string_view bytes)
{
    PreparedReplacement replacement(file, bytes);
    if (replacement.InPlace()) return RewriteInPlace(file, bytes);
    if (!os::Flush(replacement.TempHandle()).ok()) throw EWriteError();
    replacement.PutInPlace(file);
    SyncFolder(file.Folder());
}

void SyncFolder(const OpenFolder& folder) { CheckFlush(os::FlushFolder(folder.handle)); }

void RemoveStaleTemporaries(const OpenFolder& folder)
{
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder.handle);
    if (!entries) return;
    for (const os::FolderEntry& entry : *entries) RemoveIfStaleTemporary(folder.handle, entry.name);
}

} // namespace sveltra
