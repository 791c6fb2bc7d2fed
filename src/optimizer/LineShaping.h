#pragma once
// Splitting bytes into lines and joining them again, shaping each line on the
// way. This is the one pass over a file's bytes that every optimization makes.

#include "optimizer/ActionFlags.h"

#include <string>
#include <string_view>

namespace sveltra {

// What happens to each line between the split and the join, named after the
// actions that it does there (OptimizeFile.h says which part of each).
struct LineShaping {
    bool trim = false;    // drop leading and trailing bytes up to 0x20
    bool spaces = false;  // tabs to spaces, runs of spaces to one
    bool empty = false;   // leave out lines that hold bytes up to 0x20 only
    bool join = false;    // follow each line by one space instead of CR LF
};

// The shaping for `flags`. The join is done at the split only when no later
// step has to see lines: the comment step, when it drops the lines it empties.
LineShaping ShapingFor(ActionFlags flags);

// The joined text (every line followed by CR LF) of the lines that `bytes`
// splits into: CR LF, a lone CR and a lone LF each end a line. Each line is
// shaped as `shaping` says. Linear in bytes.size(), one pass.
std::string SplitShapeJoin(std::string_view bytes, LineShaping shaping);

} // namespace sveltra
