#include "optimizer/OptimizeBatch.h"

#include "optimizer/AheadOptimizer.h"

#include "files/EntryOpening.h"
#include "files/FolderBeneath.h"
#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "files/Replacement.h"
#include "files/SystemFiles.h"

#include <algorithm>
#include <utility>

namespace sveltra {
namespace {

// Each file handed to the helpers stays open (pinned) until its result is
// saved, beside the files the saves themselves hold: under a low limit of
// open files the batch works fewer pages ahead, a quarter of the limit.
std::size_t TextsAheadForOpenFiles()
{
    const std::optional<std::size_t> limit = os::OpenFileLimit();
    return limit ? std::min(AheadOptimizer::kMostWaitingTexts, *limit / 4) : AheadOptimizer::kMostWaitingTexts;
}

} // namespace

BatchOptimizer::BatchOptimizer(TextOptimizer optimize, BatchObserver& observer, OnFailure onFailure)
    : BatchOptimizer(std::move(optimize), {}, observer, onFailure)
{
}

BatchOptimizer::BatchOptimizer(TextOptimizer optimize, PieceOptimizer inPieces, BatchObserver& observer,
                               OnFailure onFailure)
    : BatchOptimizer(PageOptimizer([optimize = std::move(optimize)](std::string_view bytes,
                                                                     const std::string&) { return optimize(bytes); }),
                     std::move(inPieces), observer, onFailure)
{
}

BatchOptimizer::BatchOptimizer(PageOptimizer optimize, PieceOptimizer inPieces, BatchObserver& observer,
                               OnFailure onFailure, unsigned helpers)
    : optimize_(std::move(optimize)), inPieces_(std::move(inPieces)), observer_(observer), onFailure_(onFailure),
      batch_(*this, onFailure)
{
    if (helpers > 0) ahead_ = std::make_unique<AheadOptimizer>(optimize_, helpers, TextsAheadForOpenFiles());
}

BatchOptimizer::~BatchOptimizer()
{
    // The observer may raise (and an allocation fail) while files are told
    // of, among them files whose new names are already given; each try that
    // raises has told at least one file more, so trying again until a try
    // tells none leaves no file handed to the batch untold.
    for (std::size_t untold = batch_.Untold() + 1; batch_.Untold() < untold;) {
        untold = batch_.Untold();
        try {
            Finish();
        } catch (...) {
        }
    }
    // A group already put in place is told of even then; files still pending
    // keep their old bytes. Done here: the batch must not call back into
    // this object once its members are going.
    batch_.TellInFlight();
}

void BatchOptimizer::OptimizeNamed(const std::string& path)
{
    if (stopped_) return;
    try {
        Optimize([&path] { return PinnedFile::OpenNamed(path); });
    } catch (...) {
        Fail(path, std::current_exception());
    }
}

void BatchOptimizer::OptimizeListed(const std::string& folder, const std::string& entryPath)
{
    if (stopped_) return;
    const std::string path = FullPathInFolder(folder, entryPath);
    const std::size_t slash = entryPath.rfind('/');
    const std::string name = entryPath.substr(slash + 1);
    const FolderRef* where = nullptr;
    try {
        where = &Folder(folder, slash == std::string::npos ? std::string() : entryPath.substr(0, slash));
    } catch (const EInOutError&) {
        return Fail(path, std::make_exception_ptr(EFOpenError(path)));
    } catch (...) {
        return Fail(path, std::current_exception());
    }
    OptimizeEntry(*where, name, path);
}

void BatchOptimizer::OptimizeInFolder(const FolderRef& folder, const std::string& name, const std::string& path)
{
    if (stopped_) return;
    OptimizeEntry(folder, name, path);
}

void BatchOptimizer::OptimizeEntry(const FolderRef& where, const std::string& name, const std::string& path)
{
    try {
        try {
            Optimize([&] { return PinnedFile::OpenInFolder(where, name, path); });
        } catch (const EFOpenError&) {
            if (EntryIsGone(*where, name)) {
                Tell({path, true});
                return;
            }
            throw;
        }
    } catch (const ELinkPassedOver&) {
        Tell({path, false});
    } catch (...) {
        Fail(path, std::current_exception());
    }
}

void BatchOptimizer::Finish()
{
    SaveGiven();
    Commit();
}

void BatchOptimizer::Commit()
{
    if (!batch_.Finish()) stopped_ = true;
    pending_.clear(); // a stopped batch dropped the rest
    if (stopped_) notes_.Clear();
    // Every file was told of; what is left is told now.
    notes_.TellAll([this](const Note& note) { TellNow(note); });
}

template <typename Open>
void BatchOptimizer::Optimize(Open open)
{
    PinnedFile file = open();
    const os::FileId id = file.Loaded().id;
    const bool given = std::any_of(given_.begin(), given_.end(), [&](const PinnedFile& f) { return f.Loaded().id == id; });
    if (pending_.contains(id) || given) {
        Finish();
        if (stopped_) return;
        file = open();
    }
    const std::string path = file.Path();
    const bool inPieces = inPieces_ && file.Loaded().size >= kInPiecesFrom;
    if (ahead_ && !inPieces) {
        ahead_->Give(file.Read(), path);
        given_.push_back(std::move(file));
        while (ahead_->Full() && !stopped_) SaveFirstGiven();
        return;
    }
    SaveGiven();  // the files before this one go first
    if (stopped_) return;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    bool pending = false;
    if (inPieces) {
        // The file is read as it is optimized and written, a piece at a time,
        // through its handle, which stays open while the batch holds the file.
        before = file.Loaded().size;
        DescriptorInput input(file.ReadHandle(), 0, before);
        pending = batch_.Save(std::move(file), [&](const PieceSink& sink) {
            after = 0;
            inPieces_(input, [&](std::string_view piece) {
                after += piece.size();
                sink(piece);
            });
        });
    } else {
        std::string result;
        {
            const std::string bytes = file.Read();
            before = bytes.size();
            result = optimize_(bytes, path);
        } // the old bytes are gone before the new ones are written
        after = result.size();
        pending = batch_.Save(std::move(file), result);
    }
    if (batch_.Stopped()) {
        stopped_ = true; // a failure before it: this file keeps its old bytes
        return;
    }
    if (pending) {
        pending_.insert(id);
        notes_.Wait();
    }
    else
        observer_.Saved(path, before, after); // rewritten in place at once
}

void BatchOptimizer::SaveGiven()
{
    while (!given_.empty()) SaveFirstGiven();
}

void BatchOptimizer::SaveFirstGiven()
{
    PinnedFile file = std::move(given_.front());
    given_.pop_front();
    Optimized result;
    try {
        result = ahead_->Take();
    } catch (...) {
        return FailGiven(file.Path(), std::current_exception());
    }
    if (stopped_) return;  // a failure before it ended the run: it keeps its old bytes
    const std::string path = file.Path();
    const os::FileId id = file.Loaded().id;
    bool pending = false;
    try {
        pending = batch_.Save(std::move(file), result.bytes);
    } catch (...) {
        return FailGiven(path, std::current_exception());
    }
    if (batch_.Stopped()) {
        stopped_ = true;
        return;
    }
    if (pending) {
        pending_.insert(id);
        notes_.Wait();
    } else {
        observer_.Saved(path, result.before, result.bytes.size());
    }
}

// A file given to the helpers failed: the files before it are told first,
// those after it are still to be saved.
void BatchOptimizer::FailGiven(const std::string& path, std::exception_ptr error)
{
    Commit();
    if (stopped_) return;
    observer_.Failed(path, std::move(error));
    if (onFailure_ == OnFailure::Stop) stopped_ = true;
}

void BatchOptimizer::Fail(const std::string& path, std::exception_ptr error)
{
    // What came before this file is reported (and, when this ends the run,
    // saved) before its failure.
    Finish();
    if (stopped_) return;
    observer_.Failed(path, std::move(error));
    if (onFailure_ == OnFailure::Stop) stopped_ = true;
}

const FolderRef& BatchOptimizer::Folder(const std::string& listed, const std::string& folderPart)
{
    const std::string path = folderPart.empty() ? listed : FullPathInFolder(listed, folderPart);
    auto found = folders_.find(path);
    if (found != folders_.end()) return found->second;
    // The listed folder is the one the user chose; a folder part is only
    // ever followed beneath it, so neither a save nor the clean-up below
    // lands in a folder reached through a link.
    FolderRef folder = folderPart.empty() ? OpenFolderAt(listed) : OpenFolderBeneath(Folder(listed, ""), folderPart);
    return folders_.emplace(path, std::move(folder)).first->second;
}

void BatchOptimizer::Committed(const PinnedFile& file, std::size_t newSize)
{
    pending_.erase(file.Loaded().id);
    notes_.SettleFirst([](std::optional<Note>& note) { note.reset(); }); // told here
    observer_.Saved(file.Path(), file.Loaded().size, newSize);
    TellReady();
}

void BatchOptimizer::Failed(const PinnedFile& file, std::exception_ptr error)
{
    pending_.erase(file.Loaded().id);
    notes_.SettleFirst([](std::optional<Note>& note) { note.reset(); });
    observer_.Failed(file.Path(), std::move(error));
    TellReady();
}

void BatchOptimizer::Tell(Note note)
{
    SaveGiven();  // the files given before it are told before it
    notes_.Add(std::move(note));
    TellReady();
}

void BatchOptimizer::TellReady()
{
    notes_.TellReady([this](const Note& note) { TellNow(note); });
}

void BatchOptimizer::TellNow(const Note& note)
{
    if (note.vanished)
        observer_.Vanished(note.path);
    else
        observer_.PassedOver(note.path);
}

} // namespace sveltra
