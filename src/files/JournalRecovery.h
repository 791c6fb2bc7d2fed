#pragma once
// Putting back what a killed rewrite in place left (RewriteJournal.h).
//
// A run mends a folder when it first touches it (a file opened there, the
// folder listed): each journal beside a file there, and each journal in the
// run's temporary folder of a file there, is looked at; named temporary
// files of saves whose process is gone are removed. A file that is opened is
// looked at too: its mark, if any, names its journal wherever that is, so a
// half-written file is known whatever the run's environment.
//
// Only a journal the caller owns is read at all (a regular file with one
// link, looked at without following links before it is opened), and only
// when its run is gone (its lock is free). It is put back only into the file
// its record names, in the folder it names, that carries its token (or, where
// the file system keeps no marks, was born when the record says): the old
// bytes are written back and flushed, the mark goes, then the journal, and a
// note says so. A journal whose file is not half written (never begun, or
// done) goes without a word. Anything else named like a journal is passed
// over with a note for --verbose, and fails nothing; a half-written file
// whose journal cannot be put back fails, and its journal stays.

#include "files/PinnedFile.h"

#include <functional>
#include <string>

namespace sveltra {

// What a round tells of a journal. `copy` empty and `passedOver` empty: the
// file at `path` was restored; `copy` set: it was not, its old bytes are in
// `copy` (RecoveryText words both; opening such a file raises
// EFNotRestoredError). `passedOver` set: `path` is something named like a
// journal that was left alone, and why (PassedOverText).
struct RecoveryNote {
    std::string path;
    std::string copy;
    std::string passedOver;
};
using RecoveryNotes = std::function<void(const RecoveryNote& note)>;

// "JOURNAL: passed over, WHY"
std::string PassedOverText(const std::string& journal, const std::string& why);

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

// For a path that names nothing: mends the folder it would be in, which a
// save killed while the old file was moved aside left without the file's
// name. True when that folder could be opened.
bool MendFolderOf(const std::string& path);

// For a file just opened as `name` in `folder` (mended already), `file` its
// handle and `info` what it is: puts back its journal when it is marked as
// half written or has one in the temporary folder, and returns true when it
// did (the caller looks at the file again). Raises EFNotRestoredError when
// the file is half written and its journal cannot be put back, and
// EFChangedError when another run is rewriting it right now.
bool MendOpenedFile(const OpenFolder& folder, const std::string& name, const std::string& path,
                    const os::FileInfo& info, os::HandleRef file);

} // namespace sveltra
