#include "optimizer/KeepingInPieces.h"

#include "optimizer/KeepingRules.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/MarkedEncodings.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sveltra {
namespace {

// Raised in the shaper's work to end it once the work as a whole is given up.
struct Stopped {};

// Batches the finder may be ahead of the shaper: enough that neither waits
// for the other's pace to even out, few enough that a page of tiny regions
// holds little.
constexpr std::size_t kBatchesAhead = 8;
// Strings the result is written in, taken in turn: one being written, one
// being handed on, one waiting. They are used again rather than made anew,
// as fresh memory costs about as much to touch first as the shaping itself.
constexpr std::size_t kResultStrings = 3;

// The finder and the shaper of one text, and what they hand each other.
// Everything under `mutex_` is shared; each thread's own parts are named
// below. Both helpers end at their next hand-over once `stopping_` is set,
// and the destructor sets it and joins them, so leaving the caller's frame
// in any way leaves no thread behind.
class Pipeline final : private KeptRegionFeed {
public:
    Pipeline(std::string_view text, ActionFlags flags, KeepSet keep, bool regionLf, KeepingPieceSizes sizes)
        : text_(text), flags_(flags), keep_(keep), regionLf_(regionLf), sizes_(sizes)
    {
    }
    ~Pipeline() { StopAndJoin(); }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    // Starts both helpers; false, with none left running, when the system
    // gives no threads.
    bool Start()
    {
        try {
            finder_ = std::thread([this] { FindRegions(); });
            shaper_ = std::thread([this] { Shape(); });
        } catch (const std::system_error&) {
            StopAndJoin();
            return false;
        }
        return true;
    }

    // The caller's: the next part of the result, waited for; nothing once
    // the whole result was given. Raises a helper's failure.
    std::optional<std::string> NextDone()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return failure_ || shaped_ || !done_.empty(); });
        if (failure_) std::rethrow_exception(failure_);
        if (done_.empty()) return std::nullopt;
        std::string part = std::move(done_.front());
        done_.pop_front();
        return part;
    }

    // The caller's: a part it has handed on, for the shaper to write in again.
    void GiveBack(std::string part)
    {
        {
            std::lock_guard lock(mutex_);
            spare_.push_back(std::move(part));
        }
        changed_.notify_all();
    }

private:
    // The finder's thread.
    void FindRegions()
    {
        try {
            KeptRegionFinder finder(text_, keep_);
            std::vector<FoundRegion> batch;
            std::size_t handedAt = 0;
            while (const std::optional<KeptRegion> region = finder.Next()) {
                batch.push_back({*region, finder.LastRawText()});
                if (batch.size() >= sizes_.batch || region->end - handedAt >= sizes_.batchBytes) {
                    handedAt = region->end;
                    if (!Hand(std::exchange(batch, {}), false)) return;
                }
            }
            Hand(std::move(batch), true);
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    // Queues a batch once there is room; false when the work was given up.
    bool Hand(std::vector<FoundRegion> batch, bool last)
    {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || batches_.size() < kBatchesAhead; });
            if (stopping_) return false;
            if (!batch.empty()) batches_.push_back(std::move(batch));
            found_ = last;
        }
        changed_.notify_all();
        return true;
    }

    // The shaper's thread.
    void Shape()
    {
        try {
            std::string rest = OptimizeBytesKeepingFed(text_, flags_, keep_, regionLf_, *this, sizes_.piece,
                                                       [this](std::string done) { return Swap(std::move(done)); });
            {
                std::lock_guard lock(mutex_);
                done_.push_back(std::move(rest));
                shaped_ = true;
            }
            changed_.notify_all();
        } catch (const Stopped&) {
            // Given up by the caller or after the finder's failure.
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    // The shaper's: the next region, waited for.
    std::optional<FoundRegion> Next() override
    {
        if (next_ == current_.size()) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stopping_ || found_ || !batches_.empty(); });
                if (stopping_) throw Stopped{};
                if (batches_.empty()) return std::nullopt;
                current_ = std::move(batches_.front());
                batches_.pop_front();
            }
            changed_.notify_all(); // room for the finder
            next_ = 0;
        }
        return current_[next_++];
    }

    // The shaper's: queues a part that is done and takes a string to write
    // the rest in, waiting while all of them are in the queue or with the caller.
    std::string Swap(std::string done)
    {
        std::string next;
        {
            std::unique_lock lock(mutex_);
            if (stopping_) throw Stopped{};
            done_.push_back(std::move(done));
            changed_.notify_all();
            changed_.wait(lock, [this] { return stopping_ || !spare_.empty() || strings_ < kResultStrings; });
            if (stopping_) throw Stopped{};
            if (spare_.empty()) {
                ++strings_;
            } else {
                next = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        return next;
    }

    // Either helper's: the first failure is the one raised to the caller.
    void Fail(std::exception_ptr failure)
    {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
            stopping_ = true;
        }
        changed_.notify_all();
    }

    void StopAndJoin()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (finder_.joinable()) finder_.join();
        if (shaper_.joinable()) shaper_.join();
    }

    // Set before the helpers start; read by all.
    const std::string_view text_;
    const ActionFlags flags_;
    const KeepSet keep_;
    const bool regionLf_;
    const KeepingPieceSizes sizes_;

    std::mutex mutex_;
    std::condition_variable changed_; // any of the shared parts changed
    std::deque<std::vector<FoundRegion>> batches_;
    bool found_ = false;    // the last batch is queued
    bool stopping_ = false; // the work was given up or failed
    std::exception_ptr failure_;
    // Parts of the result, each owned by whoever holds it: queued for the
    // caller, or handed back for the shaper to write in again.
    std::deque<std::string> done_;
    std::vector<std::string> spare_;
    std::size_t strings_ = 1; // the result's strings made so far
    bool shaped_ = false;     // the last part is queued

    // The shaper's own: the batch it takes regions from.
    std::vector<FoundRegion> current_;
    std::size_t next_ = 0;

    std::thread finder_;
    std::thread shaper_;
};

// The whole input, in memory that is not cleared first (the read fills it).
// From `half` on it is read on a helper thread meanwhile: the copy and the
// first touch of fresh memory split evenly over two cores. The helper is
// joined before this returns or raises.
std::unique_ptr<char[]> ReadWhole(PieceInput& input, std::size_t size, std::size_t half)
{
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(size);
    std::exception_ptr secondFailure;
    std::thread second;
    if (half < size) {
        try {
            second = std::thread([&] {
                try {
                    input.ReadAt(half, bytes.get() + half, size - half);
                } catch (...) {
                    secondFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            half = size; // no thread to be had: all of it is read here
        }
    }
    std::exception_ptr firstFailure;
    try {
        input.ReadAt(0, bytes.get(), half);
    } catch (...) {
        firstFailure = std::current_exception();
    }
    if (second.joinable()) second.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
    return bytes;
}

} // namespace

void OptimizeTextKeepingInPieces(PieceInput& input, ActionFlags flags, KeepSet keep, const PieceSink& sink,
                                 LineEnds ends, KeepingPieceSizes sizes)
{
    const auto size = static_cast<std::size_t>(input.Size());
    std::unique_ptr<char[]> bytes = ReadWhole(input, size, size > sizes.piece ? size / 2 : size);
    const std::string_view text(bytes.get(), size);
    // The text is gone before a whole result is handed on.
    const auto whole = [&] {
        const std::string result = OptimizeTextKeeping(text, flags, keep, ends);
        bytes.reset();
        sink(result);
    };
    if (flags.Return || text.size() <= sizes.piece || FindMarkedLayout(std::string_view(text).substr(0, 4)))
        return whole();

    // As OptimizeTextKeeping: where every CR LF of the result becomes LF,
    // the regions' line ends are written as LF at once.
    std::optional<LineEndFitter> fitter;
    bool regionLf = false;
    if (ends != LineEnds::Crlf) {
        const LineEndFacts facts = LineEndFactsOf(text, ends);
        regionLf = facts.style == LineEndStyle::Lf;
        fitter.emplace(facts, sink);
    }
    Pipeline pipeline(text, flags, keep, regionLf, sizes);
    if (!pipeline.Start()) return whole();
    // A part can be long (a text with few regions); it goes on in pieces of
    // the usual size, which the fitter copies.
    const std::size_t step = std::max<std::size_t>(sizes.piece, 1);
    while (std::optional<std::string> part = pipeline.NextDone()) {
        for (std::string_view more = *part; !more.empty(); more.remove_prefix(std::min(step, more.size()))) {
            const std::string_view piece = more.substr(0, step);
            if (fitter)
                fitter->Piece(piece);
            else
                sink(piece);
        }
        pipeline.GiveBack(std::move(*part));
    }
    if (fitter) fitter->Finish();
}

} // namespace sveltra
