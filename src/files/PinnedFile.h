#pragma once
// A file pinned when it is opened for loading: its folder stays open and the
// name within it is kept, so the save replaces that same name in that same
// folder and no path is resolved a second time.

#include "FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/stat.h>

namespace sveltra {

// An open folder, shared by every file of a batch that lives in it.
struct OpenFolder {
    FileDescriptor fd;
    std::string path;        // as named, for messages and safety copies
    struct stat info {};     // taken when the folder was opened
    // Learnt at the first save into the folder, then known for the rest.
    mutable signed char hasDefaultAcl = -1;  // new files there get an ACL
    mutable bool namedTemporaries = false;   // no unnamed temporary files
};
using FolderRef = std::shared_ptr<const OpenFolder>;

// Opens `path` as a folder (links followed); raises EInOutError(errno).
FolderRef OpenFolderAt(const std::string& path);

// Raised instead of opening a symbolic link where links are refused.
class ELinkPassedOver : public std::runtime_error {
public:
    explicit ELinkPassedOver(const std::string& path);
};

// Fills to[0, size) from `offset` of the open file `fd`. Raises EReadError
// when that fails or the file ends sooner.
void ReadFileAt(int fd, std::uint64_t offset, char* to, std::size_t size);

class PinnedFile {
public:
    // A file the user names: symbolic links are followed to the final target,
    // which is then pinned (the link itself stays as it is). Raises
    // EFOpenError when the target is missing, unreadable or not a regular file.
    // Both ways mend the folder first and put back a journal of the file
    // (RewriteJournal.h); EFNotRestoredError when that cannot be done.
    static PinnedFile OpenNamed(const std::string& path);
    // A file met in a batch: `name` inside `folder`, never through a symbolic
    // link (ELinkPassedOver). Raises EFOpenError as OpenNamed does.
    static PinnedFile OpenInFolder(FolderRef folder, const std::string& name, const std::string& path);

    // Every byte of the file, to its end, also past the size it had when it
    // was opened (files under /proc say 0). Raises EReadError when fewer
    // bytes arrive than that size promised.
    std::string Read();
    // The save still reads the old file's attributes (and, for a rewrite in
    // place, its bytes) through the descriptor; a batch closes it after that.
    void CloseRead() { fd_ = FileDescriptor(-1); }
    // Hands the read descriptor over, for a caller that closes it elsewhere.
    FileDescriptor TakeRead() { return std::move(fd_); }

    const std::string& Path() const { return path_; }
    const OpenFolder& Folder() const { return *folder_; }
    const std::string& Name() const { return name_; }
    // The file as it was when it was opened.
    const struct stat& Loaded() const { return loaded_; }
    // The descriptor it was read through, while open (-1 after CloseRead()).
    int ReadFd() const { return fd_.get(); }

    // True when `info` describes the file that was loaded with the bytes it
    // had: device, inode, size and modification time (ns). Its metadata may
    // have changed since; a replacement takes it as it is (Replacement.cpp).
    bool IsLoadedFile(const struct stat& info) const;

private:
    PinnedFile(FolderRef folder, std::string name, std::string path);
    void MendIfJournaled();

    FolderRef folder_;
    std::string name_;
    std::string path_;
    FileDescriptor fd_{-1};
    struct stat loaded_ {};
};

} // namespace sveltra
