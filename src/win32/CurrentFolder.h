#pragma once
// The process's current folder, which the folder and file lists follow,
// through the file seam, in the form the system shows it: "C:\" for a
// drive's root, "C:\Site" otherwise.

#include <string>

namespace sveltra::win32 {

std::wstring CurrentFolder();
// Makes `folder` current ("C:" alone: that drive's root) and
// returns it as the system then reports it. Raises EInOutError with the
// system's code when it cannot be entered; the current folder stays.
std::wstring EnterFolder(const std::wstring& folder);
// Goes back after a change that failed part-way; a failure here is dropped,
// the change's own error being the one the error box shows.
void ReturnToFolder(const std::wstring& folder) noexcept;

// A path of the file layer ("C:/Site") as the system shows it, and back.
std::wstring ShownPath(const std::string& layerPath);
std::string LayerPath(const std::wstring& shownPath);

} // namespace sveltra::win32
