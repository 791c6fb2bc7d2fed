/*
 * Opens the named file pinned and returns all of its bytes.
 */
#include "files/FileAccess.h"

#include "files/PinnedFile.h"

namespace sveltra {

std::string ReadWholeFile(const std::string& path)
{
    return PinnedFile::OpenNamed(path).Read();
}

} // namespace sveltra
