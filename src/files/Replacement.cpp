#include "Replacement.h"

#include "Flushes.h"
#include "GrowingFileFlush.h"
#include "PlatformErrors.h"
#include "SaveChecks.h"

#include <utility>

namespace sveltra {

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
        CheckFlush(flush.Stop()); // a failure seen by one flush may not show again
    } catch (...) {
        temp_.reset();
        throw;
    }
}

void PreparedReplacement::Prepare(const PinnedFile& file)
{
    CheckWritable(file);
    const os::FileInfo& old = file.Loaded();
    if (old.links > 1) return; // the other names must see the new bytes too

    const OpenFolder& folder = file.Folder();
    os::Result<TempFile> temp = TempFile::Create(folder.handle, folder.hints, file.Name(), old.permissions & 0777);
    if (!temp) {
        if (temp.kind() == os::ErrorKind::AccessDenied) return; // the folder is closed to us; the file may not be
        throw EFCreateError(file.Path());
    }
    if (!os::GiveMetadata(file.ReadHandle(), old, temp->Handle(), folder.handle, folder.info, folder.hints))
        return; // the new file would not be the same file; the temporary one goes
    temp_.emplace(temp.take());
}

void PreparedReplacement::PutInPlace(const PinnedFile& file)
{
    if (!NameHoldsLoadedFile(file)) throw EFChangedError(file.Path());
    // A failure leaves the temporary file to the destructor, which removes it.
    if (!temp_->RenameOver(file.Name()).ok()) throw EFCreateError(file.Path());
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

} // namespace sveltra
