#include "FileAccess.h"

#include "PinnedFile.h"

namespace sveltra {

std::string ReadWholeFile(const std::string& path)
{
    return PinnedFile::OpenNamed(path).Read();
}

} // namespace sveltra
