#pragma once
// Optimizing many files in one run: each file is read, optimized and handed
// to a SaveBatch, so the run pays for flushing to disk once per group.

#include "optimizer/OptimizeInPieces.h"
#include "files/OrderedReport.h"
#include "files/PieceSink.h"
#include "files/PinnedFile.h"
#include "files/SaveBatch.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <string_view>

namespace sveltra {

class AheadOptimizer;

// The new bytes of a file, given its old bytes.
using TextOptimizer = std::function<std::string(std::string_view fileBytes)>;
// The same, told the path the file was read through: where the page stands,
// for the style sheets it links to.
using PageOptimizer = std::function<std::string(std::string_view fileBytes, const std::string& path)>;
// The same, read and handed over in pieces in order (OptimizeInPieces.h).
using PieceOptimizer = std::function<void(PieceInput& file, const PieceSink& sink)>;

// Hears how each file ended, in the order the files were given.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    virtual void Saved(const std::string& path, std::uint64_t before, std::uint64_t after) = 0;
    // A symbolic link met in a folder: a batch never writes through one.
    virtual void PassedOver(const std::string& path) = 0;
    // A listed file that is no longer there.
    virtual void Vanished(const std::string& path) = 0;
    virtual void Failed(const std::string& path, std::exception_ptr error) = 0;
};

class BatchOptimizer : private SaveBatch::Listener {
public:
    using OnFailure = SaveBatch::OnFailure;
    // With OnFailure::Stop the first failure ends the run: every file before
    // it is saved, none after it is touched.
    BatchOptimizer(TextOptimizer optimize, BatchObserver& observer, OnFailure onFailure);
    // A large file then goes through `inPieces`, its first pieces on their
    // way to disk while the rest is optimized.
    BatchOptimizer(TextOptimizer optimize, PieceOptimizer inPieces, BatchObserver& observer, OnFailure onFailure);
    // With `helpers` threads, files are optimized on them while the next
    // ones are read, and saved in the order given all the same.
    BatchOptimizer(PageOptimizer optimize, PieceOptimizer inPieces, BatchObserver& observer, OnFailure onFailure,
                   unsigned helpers = 0);

    // From this size on a file is optimized in pieces when that is offered.
    static constexpr std::uint64_t kInPiecesFrom = std::uint64_t{8} << 20;
    // Commits what is pending and tells the observer of every file, even
    // when it raises while being told.
    ~BatchOptimizer() override;

    // A file the user named by its path: links are followed to the target.
    void OptimizeNamed(const std::string& path);
    // A listed entry: `entryPath` inside `folder` ("sub/a.htm" as a mask piece
    // with a folder part finds it, the folder part opened beneath `folder`
    // without following a link); links are passed over.
    void OptimizeListed(const std::string& folder, const std::string& entryPath);
    // An entry `name` of a folder the caller has open (a tree walk hands its
    // folders on this way, so no path is resolved again); links are passed
    // over. The folder is mended at its first entry (RewriteJournal.h).
    void OptimizeInFolder(const FolderRef& folder, const std::string& name, const std::string& path);
    // Commits what is pending; afterwards every saved file is on disk.
    void Finish();
    bool Stopped() const { return stopped_; }

private:
    // Reopens the file through `open` when an earlier save of it is pending.
    template <typename Open>
    void Optimize(Open open);
    void OptimizeEntry(const FolderRef& where, const std::string& name, const std::string& path);
    void Fail(const std::string& path, std::exception_ptr error);
    // Hands a result to the batch, or tells of the file at once.
    void Save(PinnedFile file, const std::string& result, std::uint64_t before);
    // The files with the helpers, saved in order.
    void SaveGiven();
    void SaveFirstGiven();
    // Commits the batch without saving what the helpers hold.
    void Commit();
    void FailGiven(const std::string& path, std::exception_ptr error);
    // `folderPart` ("" for none) of the listed folder `listed`, opened once.
    const FolderRef& Folder(const std::string& listed, const std::string& folderPart);
    void Committed(const PinnedFile& file, std::size_t newSize) override;
    void Failed(const PinnedFile& file, std::exception_ptr error) override;

    PageOptimizer optimize_;
    PieceOptimizer inPieces_;
    BatchObserver& observer_;
    OnFailure onFailure_;
    SaveBatch batch_;
    std::unique_ptr<AheadOptimizer> ahead_;
    std::deque<PinnedFile> given_;  // read and with the helpers, in order
    std::map<std::string, FolderRef> folders_;
    // Files waiting in the batch; one listed twice waits for its first save.
    std::set<os::FileId> pending_;
    // Links and vanished files met while files before them wait in the
    // batch, told once those are.
    struct Note {
        std::string path;
        bool vanished = false;
    };
    OrderedReport<Note> notes_;
    void Tell(Note note);
    void TellReady();
    void TellNow(const Note& note);
    bool stopped_ = false;
};

} // namespace sveltra
