#pragma once
// Optimizing a large text with kept regions so that the first pieces of the
// result are on their way to disk while the rest is still worked on.

#include "optimizer/ActionFlags.h"
#include "optimizer/KeepSet.h"
#include "optimizer/LineEnds.h"
#include "optimizer/OptimizeInPieces.h"
#include "files/PieceSink.h"

#include <cstddef>

namespace sveltra {

struct KeepingPieceSizes {
    // Result bytes gathered before they are handed on; texts no longer than
    // this are done whole.
    std::size_t piece = kPieceSize;
    // Regions the finder hands over at once (sooner when it has gone
    // `batchBytes` into the text since the last hand-over).
    std::size_t batch = 4096;
    std::size_t batchBytes = std::size_t{1} << 20;
};

// Hands the result of OptimizeTextKeeping(text, flags, keep, ends) to `sink`
// in pieces, in order; joined, they are exactly that result. The text is
// read whole (regions may run to its end; its second half on a helper
// thread, joined before the rest starts), then three threads overlap:
// - a helper runs the region finder over the text, handing the regions on
//   in batches; it touches the text, its own batch and, under the lock, the
//   queue of batches;
// - a second helper shapes the free text and copies the regions into the
//   result as they come (KeepingRules.h); each part of a piece's size or
//   more that is done (it ends with a region) is queued for the caller, and
//   the rest is written in a string the caller gave back (three at most, so
//   memory is touched once); a string belongs to whoever holds it;
// - this thread (the caller's) takes the parts in order, hands them to
//   `sink`, fitting line ends other than CR LF piece by piece, and gives
//   each string back.
// Whatever ends the work (the sink or a helper raising) stops both helpers at
// their next hand-over; they are joined before this returns or raises, and
// the first failure is raised here. With join, a UTF-16 or UTF-32 text, a
// text of one piece or no threads to be had, the result is worked out whole
// on this thread and comes as one piece.
void OptimizeTextKeepingInPieces(PieceInput& input, ActionFlags flags, KeepSet keep, const PieceSink& sink,
                                 LineEnds ends = LineEnds::Crlf, KeepingPieceSizes sizes = {});

} // namespace sveltra
