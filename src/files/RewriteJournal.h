#pragma once
// The journal of a rewrite in place, and the recovery of a rewrite that was
// interrupted.
//
// Before the first byte of a file is overwritten in place, its old bytes are
// copied to a new file that has no name yet, flushed, and only then named
// after the file they belong to: `.NAME.sveltra-backup-DEV-INO-XXXXXX` beside
// it, or `sveltra-backup-DEV-INO-XXXXXX` in the temporary folder when the
// file's own folder is closed (DEV and INO: the file's device and inode
// numbers). A journal that has a name is therefore complete and on disk. Its
// writer holds a lock on it (os::TryLock) until it has removed it, so a journal
// whose lock can be taken belongs to a run that is gone.
//
// A run mends a folder when it first touches it (a file opened there, the
// folder listed): the journal of each file in it whose run is gone is put
// back into the file, which is flushed, then the journal goes and a note
// says so; named temporary files of saves whose process is gone are removed.
// Journals in the temporary folder are found by identity, from one look at
// that folder per round. Only journals owned by the caller are put back;
// one of root's or of the file's owner is told of and stays, one of anybody
// else is passed over.

#include "files/PinnedFile.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sveltra {

class RewriteJournal {
public:
    // Copies the first `info.size` bytes of `from` (the file `file` is, as
    // `info` describes it) to a named, flushed journal. Raises EFCreateError
    // when no journal can be made anywhere, EWriteError when the copy fails;
    // nothing is left behind then.
    RewriteJournal(const PinnedFile& file, const os::FileInfo& info, os::HandleRef from);
    // Releases the lock; the journal stays unless it was removed.
    ~RewriteJournal();
    RewriteJournal(const RewriteJournal&) = delete;
    RewriteJournal& operator=(const RewriteJournal&) = delete;

    // Writes the old bytes back into `target`, cuts it to their size and
    // flushes it, then removes the journal. False when that fails: the
    // journal stays.
    bool PutBack(os::HandleRef target);
    void Remove();
    // Where the journal is, for messages.
    std::string Path() const;

private:
    bool Start(const std::string& name);
    bool GiveName(const std::string& prefix);

    std::optional<os::Handle> ownFolder_; // the temporary folder, when the journal is there
    os::HandleRef folder_{os::kNoHandle};
    std::string folderPath_;
    os::Handle fd_;
    std::string partName_; // where unnamed files are not offered: the name while it is written
    std::string name_;
    std::uint64_t size_ = 0;
};

// What a round tells of a file an interrupted rewrite left: its path, and
// where its old bytes still are when they could not be put back (`copy`
// empty: they were put back). RecoveryText() words it; opening a file whose
// copy stays raises EFNotRestoredError.
struct RecoveryNote {
    std::string path;
    std::string copy;
};
using RecoveryNotes = std::function<void(const RecoveryNote& note)>;

// One run of a front end (a command-line run, a command of the window): each
// folder is mended once in it, and its notes go to `notes` (called on the
// thread that opens the files). Outside any round a folder is mended once
// per process and the notes are dropped.
class RecoveryRound {
public:
    explicit RecoveryRound(RecoveryNotes notes);
    ~RecoveryRound();
    RecoveryRound(const RecoveryRound&) = delete;
    RecoveryRound& operator=(const RecoveryRound&) = delete;

private:
    RecoveryNotes previous_;
};

// Mends `folder` unless it was mended in this round.
void MendFolder(const OpenFolder& folder);

// For a file just opened as `name` in `folder` (mended already): puts back a
// journal of it kept in the temporary folder, and returns true when it did
// (the caller looks at the file again). Raises EFNotRestoredError when the
// file has a journal that could not be put back.
bool MendOpenedFile(const OpenFolder& folder, const std::string& name, const std::string& path,
                    const os::FileInfo& info);

} // namespace sveltra
