#pragma once
// The process's current folder, which the folder and file lists follow.

#include <QString>

namespace sveltra {

// The current folder as the system reports it: an absolute path with its
// links resolved, "/" for the root and no trailing "/" otherwise. Empty when
// the system cannot tell (the folder was removed).
QString CurrentFolder();

// Makes `folder` the current folder and returns it as CurrentFolder() then
// reports it. Raises EInOutError with the system's error code when the
// folder cannot be entered; the current folder then stays as it was.
QString EnterFolder(const QString& folder);

// Goes back to `folder` after a change that failed part-way, while the
// change's own error is on its way to the error box. Going back can fail in
// turn (the folder was removed meanwhile); that is written to the log, as
// the box has room for one error only.
void ReturnToFolder(const QString& folder) noexcept;

} // namespace sveltra
