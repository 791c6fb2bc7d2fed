#pragma once
// Optimizing one file in place (the public entry points of the optimizer).
//
// The actions read as five passes over the lines, in the order trim, spaces,
// comments, empty, join. They run fused instead: one pass that splits,
// shapes and joins (LineShaping.h), then at most two in place on the joined
// text. Each gives the bytes the five passes give:
//
//   action    where it happens                     why the fused order is the same
//   trim      the split, per line                  it works on single lines, and comes first
//   spaces    the split, after trim (SpaceRuns.h)  a run of tabs and spaces never holds a line
//                                                  end, so line by line is the whole text
//   comments  RemoveComments (CommentRemoval.h)    a comment may span lines: it needs the
//             on the joined text                   joined text, after trim and spaces as above
//   empty     the split drops blank lines; the     a line blank at the split stays blank
//             comment step drops the lines its     through spaces, and only lines a removal
//             removals leave empty (EmptyRule)     touches change after it
//   join      the split (line ends as spaces),     no comment marker holds a line end or a
//             or after the comment step when it    space, so comments go the same either
//             drops lines; then "> <" to "><"      way; the step that drops emptied lines
//             (OneLine.h) and a last CR LF         needs the line ends, so then join waits

#include "optimizer/ActionFlags.h"
#include "optimizer/LineList.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

// Empties workList, loads path into it, applies the set actions in their fixed
// order and saves the list back to path (links followed; the file is pinned
// at load, Replacement.h). Raises EFOpenError, EReadError, EFChangedError,
// EFCreateError or EWriteError; on any error the file keeps its old bytes.
// A file with a UTF-16 or UTF-32 byte-order mark is optimized as text in its
// encoding (MarkedEncodings.h); its lines stay in workList as unit text.
// Returns the new size of the file, in bytes.
std::size_t OptimizeFile(LineList& workList, const std::string& path, ActionFlags flags);

// The bytes OptimizeFile would write for a file holding `text`.
std::string OptimizeText(std::string_view text, ActionFlags flags);

// The actions on `text` as bytes, whatever it starts with: the byte rules
// that OptimizeText runs on a file's characters.
std::string OptimizeBytes(std::string_view text, ActionFlags flags);

} // namespace sveltra
