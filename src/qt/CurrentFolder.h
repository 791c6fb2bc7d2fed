#pragma once
// The process's current folder (window/CurrentFolder.h) as text for Qt's
// controls: paths as QStrings in the file system's encoding.

#include <QString>

namespace sveltra {

// Empty when the system cannot tell (the folder was removed).
QString CurrentFolder();

} // namespace sveltra
