#include "window/FileList.h"

#include "window/CurrentFolder.h"

#include <utility>

namespace sveltra {

FileList::FileList() : directory_(CurrentFolderPath()) {}

void FileList::SetDirectory(const std::string& folder)
{
    if (read_ && folder == directory_)
        return;
    Read(folder);
}

void FileList::SetMask(const std::string& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    if (read_)
        Update();
}

void FileList::Update() { Read(directory_); }

void FileList::Read(const std::string& folder)
{
    // Counted as read even when it fails.
    read_ = true;
    const std::string entered = EnterFolder(folder);
    std::vector<ListedFile> files;
    try {
        files = ListMatchingFiles(entered, mask_);
    } catch (...) {
        // The list keeps its folder and entries, so the current folder goes
        // back to the listed one.
        if (entered != directory_)
            ReturnToFolder(directory_);
        throw;
    }
    directory_ = entered;
    entries_ = std::move(files);
    if (Changed)
        Changed();
}

std::string FileList::EntryPath(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return FullPathInFolder(directory_, entries_[std::size_t(index)].path);
}

std::string FileList::ListedPath(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return entries_[std::size_t(index)].path;
}

} // namespace sveltra
