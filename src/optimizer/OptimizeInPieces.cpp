#include "optimizer/OptimizeInPieces.h"

#include "optimizer/CommentRemoval.h"
#include "optimizer/KeepingRules.h"
#include "optimizer/LineShaping.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/PieceHelpers.h"
#include "files/ByteTransfers.h"
#include "files/PinnedFile.h"

#include <algorithm>
#include <deque>
#include <future>
#include <string>
#include <utility>

namespace sveltra {

void DescriptorInput::ReadAt(std::uint64_t offset, char* to, std::size_t size)
{
    ReadExactlyAt(file_, offset_ + offset, to, size);
}

namespace {

// The result of `optimize` on the whole input; the input is gone before
// the result is handed on.
template <typename Optimize>
std::string Whole(PieceInput& input, Optimize optimize)
{
    std::string text(static_cast<std::size_t>(input.Size()), '\0');
    input.ReadAt(0, text.data(), text.size());
    return optimize(text);
}

// Where an input is cut into pieces: just after the first line feed at or
// beyond `pieceSize` bytes into each, where a line always starts. Only the
// bytes around each cut are read here.
class PieceCuts {
public:
    PieceCuts(PieceInput& input, std::size_t pieceSize) : input_(input), size_(input.Size()), pieceSize_(pieceSize)
    {
    }

    bool More() const { return at_ < size_; }

    // The next piece, as [start, end) of the input.
    std::pair<std::uint64_t, std::uint64_t> Next()
    {
        const std::uint64_t start = at_;
        at_ = size_;
        if (size_ - start > pieceSize_) {
            std::string window;
            for (std::uint64_t from = start + pieceSize_ - 1; from < size_; from += window.size()) {
                window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - from)));
                input_.ReadAt(from, window.data(), window.size());
                const std::size_t feed = window.find('\n');
                if (feed != std::string::npos) {
                    at_ = from + feed + 1;
                    break;
                }
            }
        }
        return {start, at_};
    }

private:
    static constexpr std::size_t kWindow = 64 * 1024;

    PieceInput& input_;
    const std::uint64_t size_;
    const std::size_t pieceSize_;
    std::uint64_t at_ = 0;
};

// A piece read, shaped and, when the actions say so, rid of its comments
// as if no comment were open before it (as good as always).
struct WorkedPiece {
    std::string raw;
    std::string text;
    std::size_t unclosed = std::string::npos; // an opener in `text` with no closer in the piece
};

WorkedPiece WorkPiece(PieceInput& input, std::pair<std::uint64_t, std::uint64_t> range, LineShaping shaping,
                      bool comments, EmptyRule empty)
{
    WorkedPiece piece;
    piece.raw.resize(static_cast<std::size_t>(range.second - range.first));
    input.ReadAt(range.first, piece.raw.data(), piece.raw.size());
    piece.text = SplitShapeJoin(piece.raw, shaping);
    if (comments)
        piece.text.resize(RemoveComments(piece.text.data(), piece.text.size(), empty, false, &piece.unclosed));
    return piece;
}

// The line-end facts of the whole input, read a stretch at a time; the
// census stops reading once the style is known, and the last byte is read
// on its own.
LineEndFacts InputLineEndFacts(PieceInput& input, LineEnds ends)
{
    const std::uint64_t size = input.Size();
    LineEndCensus census;
    if (ends == LineEnds::Auto) {
        std::string stretch;
        for (std::uint64_t at = 0; at < size && !census.Decided(); at += stretch.size()) {
            stretch.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - at)));
            input.ReadAt(at, stretch.data(), stretch.size());
            census.See(stretch);
        }
    }
    LineEndFacts facts = census.Facts();
    facts.endsWithLineEnd = false;
    if (size > 0) {
        char last = 0;
        input.ReadAt(size - 1, &last, 1);
        facts.endsWithLineEnd = last == '\r' || last == '\n';
    }
    return facts;
}

// The start of the line that holds `at`.
std::size_t LineStartOf(const std::string& text, std::size_t at)
{
    const std::size_t feed = text.rfind('\n', at);
    return feed == std::string::npos ? 0 : feed + 1;
}

} // namespace

void OptimizeBytesInPieces(PieceInput& input, ActionFlags flags, std::size_t pieceSize, const PieceSink& sink,
                           unsigned helpers)
{
    // Joining makes the whole result one line; " <" and "> " meeting across
    // a cut would need the same care as comments, for no gain in time.
    if (flags.Return || pieceSize == 0 || input.Size() <= pieceSize) {
        sink(Whole(input, [flags](std::string_view text) { return OptimizeBytes(text, flags); }));
        return;
    }
    const LineShaping shaping = ShapingFor(flags);
    const EmptyRule empty = EmptyRuleFor(flags);

    // Pieces need nothing from each other but the cuts: they are read and
    // worked on by the helpers, in order, while this thread hands on the
    // ones before.
    PieceCuts cuts(input, pieceSize);
    std::deque<std::future<WorkedPiece>> ahead;
    // Gone before `ahead`, so a piece under way when the sink raises is
    // waited for and the rest are dropped.
    PieceHelpers workers(helpers);
    const auto startNext = [&] {
        ahead.push_back(workers.Start([&input, range = cuts.Next(), shaping, comments = flags.Comments, empty] {
            return WorkPiece(input, range, shaping, comments, empty);
        }));
    };
    while (cuts.More() && ahead.size() < std::max(1u, helpers)) startNext();

    // The result from the start of the line of an opener with no closer yet;
    // comments before that opener are already removed from it.
    std::string held;
    while (!ahead.empty()) {
        WorkedPiece piece = ahead.front().get();
        ahead.pop_front();
        if (cuts.More()) startNext();
        const bool last = ahead.empty();
        if (!flags.Comments) {
            sink(piece.text);
            continue;
        }
        if (held.empty()) {
            if (piece.unclosed == std::string::npos || last) {
                sink(piece.text);
                continue;
            }
            const std::size_t lineStart = LineStartOf(piece.text, piece.unclosed);
            sink(std::string_view(piece.text).substr(0, lineStart));
            held = piece.text.substr(lineStart);
            continue;
        }
        // A comment was open at the cut, so the piece's own removals do not
        // hold: it is shaped again and scanned after what is held. Until a
        // closer comes nothing after the open opener changes, so the held
        // text only grows and is not scanned again. It ends with a line
        // end, which no closer holds.
        const std::size_t closerFrom = held.size();
        std::string work = std::exchange(held, {});
        work += SplitShapeJoin(piece.raw, shaping);
        if (work.find("-->", closerFrom) == std::string::npos) {
            if (last)
                sink(work);
            else
                held = std::move(work);
            continue;
        }
        std::size_t unclosed = std::string::npos;
        work.resize(RemoveComments(work.data(), work.size(), empty, false, &unclosed));
        if (unclosed == std::string::npos || last) {
            sink(work);
            continue;
        }
        const std::size_t lineStart = LineStartOf(work, unclosed);
        sink(std::string_view(work).substr(0, lineStart));
        held = work.substr(lineStart);
    }
    if (!held.empty()) sink(held);
}

void OptimizeTextInPieces(PieceInput& input, ActionFlags flags, const PieceSink& sink, LineEnds ends)
{
    std::string mark(static_cast<std::size_t>(std::min<std::uint64_t>(4, input.Size())), '\0');
    input.ReadAt(0, mark.data(), mark.size());
    // Whole results fit their line ends on the whole text.
    if (FindMarkedLayout(mark) || (ends != LineEnds::Crlf && (flags.Return || input.Size() <= kPieceSize))) {
        sink(Whole(input, [flags, ends](std::string_view text) {
            return OptimizeTextKeeping(text, flags, KeepSet(), ends);
        }));
        return;
    }
    if (ends == LineEnds::Crlf) {
        OptimizeBytesInPieces(input, flags, kPieceSize, sink, kPieceHelpers);
        return;
    }
    LineEndFitter fitter(InputLineEndFacts(input, ends), sink);
    OptimizeBytesInPieces(input, flags, kPieceSize, [&](std::string_view piece) { fitter.Piece(piece); },
                          kPieceHelpers);
    fitter.Finish();
}

} // namespace sveltra
