#pragma once
// A mask that would take a run outside a folder it is given is refused
// before anything is read or written.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra::cli {

// The usage error for `mask`, or nothing: a piece whose folder part starts
// with "/" or holds "..", or whose folder part goes through a symbolic link
// in a folder of `paths` (with `recursive`, in any folder the run enters).
std::optional<std::string> MaskProblem(std::string_view mask, const std::vector<std::string>& paths,
                                       bool recursive);

} // namespace sveltra::cli
