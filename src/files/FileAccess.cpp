#include "FileAccess.h"

#include "PinnedFile.h"
#include "Replacement.h"

namespace sveltra {

std::string ReadWholeFile(const std::string& path)
{
    return PinnedFile::OpenNamed(path).Read();
}

void ReplaceFileContent(const std::string& path, std::string_view bytes)
{
    PinnedFile file = PinnedFile::OpenNamed(path);
    SaveFile(file, bytes);
}

} // namespace sveltra
