#pragma once
// Whether an output folder (--output) may take the results of the inputs.

#include <optional>
#include <string>
#include <vector>

namespace sveltra::cli {

// What is wrong with writing the results of `inputs` below `output`, or
// nothing when it is safe: `output` must be a folder or not exist yet, must
// not be an input folder or lie inside one, and no input may lie inside it.
// Folders are compared by identity (device and inode), so links and other
// spellings of the same folder are caught. Inputs that do not exist, and
// "-", are left to the run to report.
std::optional<std::string> OutputPlaceProblem(const std::string& output, const std::vector<std::string>& inputs);

} // namespace sveltra::cli
