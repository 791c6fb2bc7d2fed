#pragma once
// Saving many files with the guarantees of SaveFile (Replacement.h) while
// paying for the flush to disk once per group of files instead of per file:
// the new contents of a group are written to temporary files, flushed
// together (os::FlushTogether), then each takes its name, then each folder
// is flushed once.
// Files that must be rewritten in place are saved on their own, in turn.
//
// Flushing a group and putting its names in place (a rename per file, the
// costliest call) run on a second thread while the caller reads, optimizes
// and writes the next group; the old files are closed, which frees them, on
// threads of a FileReleaser. The listener still hears of every file on the
// caller's thread, in the order the files were given.
//
// Every file handed over (Save returned true) is told of, as committed or
// failed with a reason, whatever throws and wherever, unless OnFailure::Stop
// drops it after a failure before it (it then keeps its old bytes). A failure
// of the group as a whole (its flush, a folder's flush, the thread that puts
// it in place, or that thread not starting) fails each of its files that has
// no outcome of its own: none of them is known to be on disk.
//
// Threads, and what each may touch:
// - The caller's thread owns the batch: it writes the temporary files, hears
//   every outcome and tells the listener; only it touches the pending files.
// - One putter per group (started by Commit, joined by the next Collect or
//   by the destructor, at most one alive) flushes the group's file systems,
//   renames and flushes the folders. It touches only its own Group, which
//   the caller leaves alone until it has joined it, and the BatchCalls. It
//   ends when the group is done; it raises nothing: a file's error is kept
//   beside that file, anything else in Group::failure, both told by Collect.
//   If it cannot start, the group fails at once, on the caller's thread.
// - The FileReleaser's threads close old files handed over after their group
//   was told of; they touch only those handles and stop when the batch
//   goes, after closing what is left. A close has no error worth telling
//   (the new file is already on disk); if they cannot start, the caller
//   closes the files itself.
// - A save piece by piece (ContentSource) runs beside the caller, inside
//   Save: the piece helpers of OptimizeInPieces, whose futures the caller
//   waits for, and the growing file's flush thread (GrowingFileFlush.h) of
//   PreparedReplacement, stopped and joined before Save returns. Their
//   errors reach the caller through Save (a helper's through its future, the
//   flush thread's through GrowingFileFlush::Stop).

#include "files/BatchCalls.h"
#include "files/BatchLimits.h"
#include "files/FileReleaser.h"
#include "files/PinnedFile.h"
#include "files/Replacement.h"

#include <cstddef>
#include <exception>
#include <thread>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

class SaveBatch {
public:
    using Limits = BatchLimits;
    // Told, in the order the files were given, how each pending file ended
    // once its group was put in place and flushed.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void Committed(const PinnedFile& file, std::size_t newSize) = 0;
        virtual void Failed(const PinnedFile& file, std::exception_ptr error) = 0;
    };
    enum class OnFailure { GoOn, Stop };

    // With OnFailure::Stop the files after a failed one are dropped: they
    // keep their old bytes, and nothing more is saved.
    SaveBatch(Listener& listener, OnFailure onFailure);
    SaveBatch(Listener& listener, OnFailure onFailure, Limits limits, BatchCalls calls = {});
    // Tells of a group being put in place (TellInFlight); whatever was not
    // handed over is dropped, and its files keep their old bytes. The
    // listener must still be whole; an owner that is itself the listener
    // calls TellInFlight (or Finish) before its members go.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Saves `bytes` as the new content of `file`, after every file given
    // before it. Returns true when the file is pending (the listener hears of
    // it later), false when it was rewritten in place at once, after every
    // file before it was finished (or not at all, when the batch has
    // stopped). An error of this file itself (EFCreateError, EWriteError,
    // EFChangedError) is raised here, and the pending files stay pending.
    // What the listener raises while earlier files are told of comes out of
    // Save, Commit and Finish alike; the files not yet told of, this one
    // included when it was queued, are told of by the next call.
    bool Save(PinnedFile file, std::string_view bytes);
    // The same with the new content produced piece by piece (see
    // PreparedReplacement); for a rewrite in place it is produced again, whole.
    bool Save(PinnedFile file, const ContentSource& content);

    // Flushes the pending files and hands them over to be put in place.
    void Commit();
    // Commits, waits until every file given is in place and flushed, and
    // tells the listener. False when a failure stopped the batch.
    bool Finish();
    // Waits for the group being put in place and tells the listener of every
    // file of it not yet told, whatever the listener raises (a file counts as
    // told once the listener was called for it). The pending files stay.
    void TellInFlight() noexcept;
    // Files handed over and not told of yet (pending and in flight).
    std::size_t Untold() const;
    bool Stopped() const { return stopped_; }

private:
    struct Pending {
        PinnedFile file;
        PreparedReplacement replacement;
        std::size_t newSize;
    };
    struct Group {
        std::vector<Pending> files;
        std::vector<std::exception_ptr> errors; // one per file, null when it went well
        std::size_t done = 0;                  // files put in place or failed
        std::exception_ptr failure;            // of the group as a whole
        std::size_t told = 0;                  // files the listener heard of
        std::thread putter;
    };

    // Queues a prepared file; a file to rewrite in place is rewritten with
    // `bytes` once the files before it are finished.
    template <typename Bytes>
    bool Queue(PinnedFile file, PreparedReplacement replacement, Bytes bytes);
    // Waits for the group in flight, if any, and tells the listener. When the
    // listener raises, the files after it stay in flight for the next call.
    void Collect();
    static void PutGroupInPlace(Group& group, bool stopAtFailure, const BatchCalls& calls) noexcept;
    // Gives a failure of the whole group to every file with no outcome.
    static void FailUnsettled(Group& group, bool stopAtFailure) noexcept;

    Listener& listener_;
    OnFailure onFailure_;
    Limits limits_;
    BatchCalls calls_;
    std::vector<Pending> pending_;
    std::size_t pendingBytes_ = 0;
    std::unique_ptr<Group> inFlight_;
    FileReleaser releaser_;
    bool stopped_ = false;
};

} // namespace sveltra
