#pragma once
// The byte rules of the five actions with kept regions left untouched.

#include "optimizer/ActionFlags.h"
#include "optimizer/KeepSet.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/LineEnds.h"
#include "optimizer/LinkedSheets.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

// What the set actions make of `bytes` when the regions of the kinds in
// `keep` (KeptRegions.h) are kept: each region counts as one opaque
// character, neither blank nor part of any marker, that the rules work
// around; afterwards it stands in the result byte for byte, except that each
// of its line ends (CR LF, lone CR, lone LF) is written as CR LF. So a line
// holding a region is never empty and is not trimmed into it, runs of spaces
// and "> <" are never joined across it, and comments are removed in each
// stretch of text between regions on its own. An empty `keep` gives exactly
// the plain rules. Linear; memory as for the plain rules. `sheets` are the
// page's linked style sheets, when they are known (KeptRegions.h).
std::string OptimizeBytesKeeping(std::string_view bytes, ActionFlags flags, KeepSet keep,
                                 const LinkedSheets* sheets = nullptr);

// A region as the finder gives it (KeptRegions.h), with its raw text's span
// when it is one raw-text element.
struct FoundRegion {
    KeptRegion span;
    std::optional<KeptRegion> rawText;
};

// Regions found elsewhere (another thread), handed over in order.
class KeptRegionFeed {
public:
    virtual ~KeptRegionFeed() = default;
    // The next region, or nothing after the last; may raise to end the work.
    virtual std::optional<FoundRegion> Next() = 0;
};

// Takes a part of a result that is done (no later step changes it) and
// gives back a string for the rest to be written in: a new one, or one it
// was handed before and has finished with.
using KeptDoneHand = std::function<std::string(std::string done)>;

// OptimizeBytesKeeping(bytes, flags, keep), the regions' line ends written as
// LF with `regionLf` (where every CR LF of the result becomes LF afterwards),
// for actions without join, with the regions taken from `regions` (they must
// be the ones a KeptRegionFinder on `bytes` and `keep` gives). The result
// goes to `done` a part at a time, in order, each part `step` bytes or more
// and ending with a region, and what is returned is the rest: joined, they
// are the result. `done` is called on this thread.
std::string OptimizeBytesKeepingFed(std::string_view bytes, ActionFlags flags, KeepSet keep, bool regionLf,
                                    KeptRegionFeed& regions, std::size_t step, const KeptDoneHand& done);

// The bytes the actions make of a file holding `text` with the regions of
// `keep` kept, its line ends written as `ends` says (LineEnds.h). A file with
// a UTF-16 or UTF-32 byte-order mark is done on its characters, as
// OptimizeText does; with nothing kept and CR LF this is OptimizeText.
// `mayChangeMore`, when given, is cleared when the actions over the result
// are known to change nothing more; where that is not known it is set.
std::string OptimizeTextKeeping(std::string_view text, ActionFlags flags, KeepSet keep,
                                LineEnds ends = LineEnds::Crlf, const LinkedSheets* sheets = nullptr,
                                bool* mayChangeMore = nullptr);

} // namespace sveltra
