#pragma once
// Splitting bytes into lines and joining them again, shaping each line on the
// way. This is the one pass over a file's bytes that every optimization makes.

#include <string>
#include <string_view>

namespace sveltra {

// What happens to each line between the split and the join.
struct LineShaping {
    bool trim = false;       // drop leading and trailing bytes up to 0x20
    bool collapse = false;   // tabs to spaces, runs of spaces to one
    bool dropBlank = false;  // leave out lines that hold bytes up to 0x20 only
    bool spaceEnds = false;  // follow each line by one space instead of CR LF
};

// The joined text (every line followed by CR LF) of the lines that `bytes`
// splits into: CR LF, a lone CR and a lone LF each end a line. Each line is
// shaped as `shaping` says. Linear in bytes.size(), one pass.
std::string SplitShapeJoin(std::string_view bytes, LineShaping shaping);

} // namespace sveltra
