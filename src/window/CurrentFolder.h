#pragma once
// The process's current folder, which the folder and file lists follow,
// through the file seam. Paths are the file layer's.

#include <string>

namespace sveltra {

// The current folder as the system reports it (SystemFiles.h); empty when
// the system cannot tell (the folder was removed).
std::string CurrentFolderPath();

// Makes `folder` the current folder and returns it as CurrentFolderPath()
// then reports it. Raises EInOutError with the system's error when the
// folder cannot be entered; the current folder then stays as it was.
std::string EnterFolder(const std::string& folder);

// Goes back to `folder` after a change that failed part-way, while the
// change's own error is on its way to the error box. Going back can fail in
// turn (the folder was removed meanwhile); that is written to the standard
// error stream, as the box has room for one error only.
void ReturnToFolder(const std::string& folder) noexcept;

} // namespace sveltra
