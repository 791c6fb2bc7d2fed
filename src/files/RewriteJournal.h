#pragma once
// The journal of a rewrite in place.
//
// Before the first byte of a file is overwritten in place, its old bytes and
// a record of what they were taken from (JournalRecord.h) are written to a
// new file that has no name yet, flushed, and only then named after the file
// they belong to: `.NAME.sveltra-backup-DEV-INO-XXXXXX` beside it, or
// `sveltra-backup-DEV-INO-XXXXXX` in the temporary folder when the file's own
// folder is closed (DEV and INO: the file's device and inode numbers; the
// name only helps a person and a run find it, it proves nothing). A journal
// that has a name is therefore complete and on disk. Then the file is marked
// with the journal's token and place, on disk, and only then overwritten;
// the mark goes once the new bytes are on disk, the journal after it. Its
// writer holds a lock on the journal (os::TryLock) until it has removed it,
// so a journal whose lock can be taken belongs to a run that is gone.
//
// Where the file system keeps no marks, the record proves the file by its
// identity and birth time alone, and the journal must lie beside the file,
// where every later run that opens its folder finds it.
//
// JournalRecovery.h puts back what a killed run left.

#include "files/JournalRecord.h"
#include "files/PinnedFile.h"

#include <optional>
#include <string>

namespace sveltra {

class RewriteJournal {
public:
    // Copies the first `info.size` bytes of `from` (the file `file` is, as
    // `info` describes it) to a named, flushed journal. Raises EFCreateError
    // (with the system's reason) when no journal can be made where a later
    // run would find it, EWriteError when the copy fails; nothing is left
    // behind then.
    RewriteJournal(const PinnedFile& file, const os::FileInfo& info, os::HandleRef from);
    // Releases the lock; the journal stays unless it was removed.
    ~RewriteJournal();
    RewriteJournal(const RewriteJournal&) = delete;
    RewriteJournal& operator=(const RewriteJournal&) = delete;

    // Marks `target`, the file, as being rewritten behind this journal, on
    // disk (nothing where the file system keeps no marks). Raises
    // EFCreateError when it cannot; the journal is removed then.
    void Mark(os::HandleRef target, const std::string& path);
    // Writes the old bytes back into `target`, cuts it to their size,
    // flushes it and takes its mark away, then removes the journal. False
    // when that fails: the journal stays.
    bool PutBack(os::HandleRef target);
    // Once the new bytes are on disk: takes the mark away, on disk, then
    // removes the journal. Raises EWriteError when the mark stays (the old
    // bytes are put back first, EFNotRestoredError when even that fails)
    // and EJournalLeftError when the journal cannot be removed.
    void Finish(os::HandleRef target, const std::string& path);
    // Where the journal is, for messages.
    std::string Path() const;
    const JournalRecord& Record() const { return record_; }

private:
    os::IoStatus Start(const std::string& name);
    bool GiveName(const std::string& prefix);
    os::IoStatus Remove();
    // Empties the journal, then removes it.
    os::IoStatus Discard();

    std::optional<os::Handle> ownFolder_; // the temporary folder, when the journal is there
    os::HandleRef folder_{os::kNoHandle};
    os::FileId folderId_;
    std::string folderPath_;
    os::Handle fd_;
    std::string partName_; // where unnamed files are not offered: the name while it is written
    std::string name_;
    JournalRecord record_;
};

} // namespace sveltra
