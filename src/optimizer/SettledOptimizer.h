#pragma once
// What the command line makes of a file: the actions with kept regions, then
// the savings past them, repeated until a run over the result would change
// nothing more, so a second run of the command gives the same bytes.

#include "optimizer/ActionFlags.h"
#include "optimizer/KeepSet.h"
#include "optimizer/LineEnds.h"
#include "optimizer/LinkedSheets.h"
#include "optimizer/SavingKinds.h"

#include <string>
#include <string_view>

namespace sveltra {

struct Recipe {
    ActionFlags flags;
    KeepSet keep;
    LineEnds ends = LineEnds::Auto;
    SavingKinds savings;
    const LinkedSheets* sheets = nullptr;  // the page's linked style sheets, when known
};

// One round: OptimizeTextKeeping, then Tighten (not for a file with a UTF-16
// or UTF-32 byte-order mark, whose characters the savings do not read).
// `mayChangeMore`, when given, is cleared when another round is known to
// change nothing (both steps say so); else it is set.
std::string OptimizeOnce(std::string_view text, const Recipe& recipe, bool* mayChangeMore = nullptr);

// Rounds until one changes nothing (at most a few: each round only takes
// what the one before it left, such as a line a removed comment emptied).
// A round that is known to leave nothing for the next ends them: most pages
// get one. With CR LF and join each round adds a line end to the last one,
// so rounds stop when one does not make the text shorter.
std::string OptimizeSettled(std::string_view text, const Recipe& recipe);

} // namespace sveltra
