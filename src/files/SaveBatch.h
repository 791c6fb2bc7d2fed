#pragma once
// Saving many files with the guarantees of SaveFile (Replacement.h) while
// paying for the flush to disk once per group of files instead of per file:
// the new contents of a group are written to temporary files, flushed
// together, then each takes its name, then each folder is flushed once.
// Files that must be rewritten in place are saved on their own, in turn.

#include "PinnedFile.h"
#include "Replacement.h"

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

class SaveBatch {
public:
    struct Limits {
        std::size_t bytes = std::size_t{64} << 20; // written but not yet flushed
        std::size_t files = 128;                   // open temporary files
    };
    // Told, in the order the files were given, how each pending file ended
    // when its group was put in place.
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
    // Whatever was not committed is dropped: its files keep their old bytes.
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

    // Saves `bytes` as the new content of `file`, after every file given
    // before it. Returns true when the file is pending (the listener hears of
    // it at the commit), false when it was rewritten in place at once, after
    // the pending files were committed. An error of this file itself
    // (EFCreateError, EWriteError, EFChangedError) is raised here, and the
    // pending files stay pending.
    bool Save(PinnedFile file, std::string_view bytes);

    // Puts every pending file in place and flushes. False when a failure
    // stopped the batch.
    bool Commit();
    bool Stopped() const { return stopped_; }
    bool HasPending() const { return !pending_.empty(); }

private:
    struct Pending {
        PinnedFile file;
        PreparedReplacement replacement;
        std::size_t newSize;
    };

    Listener& listener_;
    OnFailure onFailure_;
    bool stopped_ = false;
    Limits limits_;
    std::vector<Pending> pending_;
    std::size_t pendingBytes_ = 0;
};

} // namespace sveltra
