#pragma once
// The byte rules of the five actions with kept regions left untouched.

#include "optimizer/ActionFlags.h"
#include "optimizer/KeepSet.h"
#include "optimizer/LineEnds.h"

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
// the plain rules. Linear; memory as for the plain rules.
std::string OptimizeBytesKeeping(std::string_view bytes, ActionFlags flags, KeepSet keep);

// The bytes the actions make of a file holding `text` with the regions of
// `keep` kept, its line ends written as `ends` says (LineEnds.h). A file with
// a UTF-16 or UTF-32 byte-order mark is done on its characters, as
// OptimizeText does; with nothing kept and CR LF this is OptimizeText.
std::string OptimizeTextKeeping(std::string_view text, ActionFlags flags, KeepSet keep,
                                LineEnds ends = LineEnds::Crlf);

} // namespace sveltra
