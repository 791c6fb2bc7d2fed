#pragma once
// Saving many files with the guarantees of SaveFile (Replacement.h) while
// paying for the flush to disk once per group of files instead of per file:
// the new contents of a group are written to temporary files, flushed
// together, then each takes its name, then each folder is flushed once.
// Files that must be rewritten in place are saved on their own, in turn.
//
// Flushing a group and putting its names in place (a rename per file, the
// costliest call) run on a second thread while the caller reads, optimizes
// and writes the next group; the old files are closed, which frees them, on
// threads of a FileReleaser. The listener still hears of every file on the
// caller's thread, in the order the files were given.

#include "BatchLimits.h"
#include "FileReleaser.h"
#include "PinnedFile.h"
#include "Replacement.h"

#include <cstddef>
#include <exception>
#include <future>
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
    SaveBatch(Listener& listener, OnFailure onFailure, Limits limits);
    // Waits for a group being put in place; whatever was not handed over is
    // dropped, and its files keep their old bytes.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Saves `bytes` as the new content of `file`, after every file given
    // before it. Returns true when the file is pending (the listener hears of
    // it later), false when it was rewritten in place at once, after every
    // file before it was finished (or not at all, when the batch has
    // stopped). An error of this file itself (EFCreateError, EWriteError,
    // EFChangedError) is raised here, and the pending files stay pending.
    bool Save(PinnedFile file, std::string_view bytes);
    // The same with the new content produced piece by piece (see
    // PreparedReplacement); for a rewrite in place it is produced again, whole.
    bool Save(PinnedFile file, const ContentSource& content);

    // Flushes the pending files and hands them over to be put in place.
    void Commit();
    // Commits, waits until every file given is in place and flushed, and
    // tells the listener. False when a failure stopped the batch.
    bool Finish();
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
    };

    // Queues a prepared file; a file to rewrite in place is rewritten with
    // `bytes` once the files before it are finished.
    template <typename Bytes>
    bool Queue(PinnedFile file, PreparedReplacement replacement, Bytes bytes);
    // Waits for the group in flight, if any, and tells the listener.
    void Collect();
    static void PutGroupInPlace(Group& group, bool stopAtFailure);

    Listener& listener_;
    OnFailure onFailure_;
    Limits limits_;
    std::vector<Pending> pending_;
    std::size_t pendingBytes_ = 0;
    std::unique_ptr<Group> inFlight_;
    std::future<void> putting_;
    FileReleaser releaser_;
    bool stopped_ = false;
};

} // namespace sveltra
