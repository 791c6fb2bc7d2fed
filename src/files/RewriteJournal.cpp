#include "files/RewriteJournal.h"

#include "files/ByteTransfers.h"
#include "files/Flushes.h"
#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "files/TemporaryNames.h"

#include <utility>

namespace sveltra {

RewriteJournal::RewriteJournal(const PinnedFile& file, const os::FileInfo& info, os::HandleRef from)
{
    record_.token = NewToken();
    record_.user = os::EffectiveUser();
    record_.file = info.id;
    record_.size = info.size;
    record_.modified = info.modified;
    record_.folder = file.Folder().info.id;
    record_.name = file.Name();
    if (const os::Result<os::FileTime> born = os::BirthTime(from)) record_.born = *born;
    const os::Result<std::string> mark = os::ReadMark(from);
    record_.marked = mark.ok() || mark.kind() != os::ErrorKind::NotSupported;

    const std::string identity = std::to_string(info.id.device) + "-" + std::to_string(info.id.index) + "-";
    folder_ = file.Folder().handle;
    folderId_ = file.Folder().info.id;
    folderPath_ = file.Folder().path;
    std::string prefix = HiddenPrefix(file.Name(), "." + std::string(kJournalMarker)) + identity;
    if (const os::IoStatus beside = Start(file.Name()); !beside.ok()) {
        // The file's own folder is closed to us (or full). Only the mark
        // tells a run of another environment where the journal went; an
        // unmarked file's journal must be where its folder's runs look.
        if (!record_.marked) throw EFCreateError(file.Path(), beside);
        const std::string tempPath = os::TemporaryFolderPath();
        os::Result<os::Handle> temp = os::OpenFolder(tempPath);
        if (!temp) throw EFCreateError(file.Path(), temp.status());
        const os::Result<os::FileInfo> tempInfo = os::Stat(*temp);
        if (!tempInfo) throw EFCreateError(file.Path(), tempInfo.status());
        // Named in the mark by a path that any run can open, whatever its
        // temporary folder.
        const os::Result<std::string> real = os::RealPath(tempPath);
        if (!real) throw EFCreateError(file.Path(), real.status());
        folderPath_ = *real;
        folderId_ = tempInfo->id;
        folder_ = ownFolder_.emplace(temp.take());
        prefix = std::string(kJournalMarker) + identity;
        if (const os::IoStatus there = Start(file.Name()); !there.ok()) throw EFCreateError(file.Path(), there);
    }
    // A folder that cannot be flushed at all (some network and FUSE file
    // systems) holds no entry that a flush would save, as for the batches.
    bool written = os::CopyContent(from, fd_, record_.size).ok();
    if (written) {
        try {
            WriteAllAt(fd_, record_.size, EncodeJournalTail(record_));
        } catch (const EWriteError&) {
            written = false;
        }
    }
    if (!written || FlushFailed(os::Flush(fd_)) || !GiveName(prefix) || FlushFailed(os::FlushFolder(folder_))) {
        (void)Remove();
        throw EWriteError();
    }
}

os::IoStatus RewriteJournal::Start(const std::string& name)
{
    os::Result<os::Handle> created = os::CreateUnnamedFile(folder_, 0600, os::Access::ReadWrite);
    if (!created && created.kind() == os::ErrorKind::NotSupported)
        created = CreateUniquelyNamed(folder_, TemporaryPrefix(name), 0600, os::Access::ReadWrite, partName_);
    if (!created) return created.status();
    fd_ = created.take();
    // Held until the journal is gone: a later run leaves it alone meanwhile.
    if (const os::IoStatus locked = os::TryLock(fd_); !locked.ok()) {
        if (!partName_.empty()) (void)os::Remove(folder_, partName_);
        partName_.clear();
        fd_ = os::Handle();
        return locked;
    }
    return {};
}

bool RewriteJournal::GiveName(const std::string& prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + RandomSuffix();
        const os::IoStatus named = partName_.empty() ? os::NameUnnamedFile(fd_, folder_, name)
                                                     : os::RenameNoReplace(folder_, partName_, name);
        if (named.ok()) {
            partName_.clear();
            name_ = std::move(name);
            return true;
        }
        if (named.kind != os::ErrorKind::Exists) return false;
    }
    return false;
}

RewriteJournal::~RewriteJournal()
{
    if (!partName_.empty()) (void)os::Remove(folder_, partName_);
}

void RewriteJournal::Mark(os::HandleRef target, const std::string& path)
{
    if (!record_.marked) return;
    RewriteMark mark;
    mark.token = record_.token;
    mark.user = record_.user;
    mark.beside = !ownFolder_.has_value();
    mark.journalFolder = folderId_;
    if (!mark.beside) mark.folderPath = folderPath_;
    mark.journalName = name_;
    // On disk before the first byte changes: a crash must not find new
    // bytes in a file that does not say it is half written.
    os::IoStatus marked = os::SetMark(target, EncodeMark(mark));
    if (marked.ok() && FlushFailed(os::Flush(target))) marked = os::StatusOfKind(os::ErrorKind::Other);
    if (!marked.ok()) {
        (void)os::ClearMark(target);
        (void)Remove();
        throw EFCreateError(path, marked);
    }
}

bool RewriteJournal::PutBack(os::HandleRef target)
{
    if (!os::CopyContent(fd_, target, record_.size).ok() || !os::Truncate(target, record_.size).ok() ||
        FlushFailed(os::Flush(target)))
        return false;
    // The old bytes are on disk: only then may the file stop saying it is
    // half written. A mark that stays keeps the journal too.
    if (!os::ClearMark(target).ok() || FlushFailed(os::Flush(target))) return false;
    (void)Discard();
    return true;
}

void RewriteJournal::Finish(os::HandleRef target, const std::string& path)
{
    if (!os::ClearMark(target).ok() || FlushFailed(os::Flush(target))) {
        if (!PutBack(target)) throw EFNotRestoredError(path, Path());
        throw EWriteError();
    }
    if (const os::IoStatus discarded = Discard(); !discarded.ok()) throw EJournalLeftError(path, Path(), discarded);
}

os::IoStatus RewriteJournal::Discard()
{
    // Emptied first: a journal left behind without its record is no journal
    // to any later run, even where the file carries no mark to tell it is done.
    os::IoStatus status = os::Truncate(fd_, 0);
    if (status.ok() && !record_.marked && FlushFailed(os::FlushData(fd_)))
        status = os::StatusOfKind(os::ErrorKind::Other);
    if (status.ok()) status = Remove();
    if (status.ok() && FlushFailed(os::FlushFolder(folder_))) status = os::StatusOfKind(os::ErrorKind::Other);
    return status;
}

os::IoStatus RewriteJournal::Remove()
{
    os::IoStatus status;
    if (!name_.empty()) status = os::Remove(folder_, name_);
    if (!partName_.empty()) (void)os::Remove(folder_, partName_);
    if (status.ok()) name_.clear();
    partName_.clear();
    return status;
}

std::string RewriteJournal::Path() const { return FullPathInFolder(folderPath_, name_); }

} // namespace sveltra
