#pragma once
// A file pinned when it is opened for loading: its folder stays open and the
// name within it is kept, so the save replaces that same name in that same
// folder and no path is resolved a second time.

#include "files/SystemFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace sveltra {

// An open folder, shared by every file of a batch that lives in it.
struct OpenFolder {
    os::Handle handle;
    std::string path;  // as named, for messages and safety copies
    os::FileInfo info; // taken when the folder was opened
    // Learnt at the first save into the folder, then known for the rest;
    // safe to learn from several threads.
    mutable os::FolderHints hints;
};
using FolderRef = std::shared_ptr<const OpenFolder>;

// The folder open as `handle`, `path` naming it; raises EInOutError when
// the folder cannot be asked what it is.
FolderRef AdoptFolder(os::Handle handle, std::string path);
// Opens `path` as a folder (links followed); raises EInOutError.
FolderRef OpenFolderAt(const std::string& path);
// `relative` below `parent` (see os::OpenFolderIn), `path` naming it in
// messages; raises EInOutError.
FolderRef OpenFolderBelow(const OpenFolder& parent, const std::string& relative, const std::string& path,
                          os::Follow follow);

// Raised instead of opening a symbolic link where links are refused.
class ELinkPassedOver : public std::runtime_error {
public:
    explicit ELinkPassedOver(const std::string& path);
};

// A path cut at its last "/": "a/b/c.htm" gives "a/b" and "c.htm", "c.htm"
// gives "." and "c.htm", "/c.htm" gives "/" and "c.htm".
struct FolderAndName {
    std::string folder;
    std::string name;
};
FolderAndName SplitPath(const std::string& path);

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
    // place, its bytes) through the handle; a batch closes it after that.
    void CloseRead() { handle_ = os::Handle(); }
    // Hands the read handle over, for a caller that closes it elsewhere.
    os::Handle TakeRead() { return std::move(handle_); }

    const std::string& Path() const { return path_; }
    const OpenFolder& Folder() const { return *folder_; }
    const std::string& Name() const { return name_; }
    // The file as it was when it was opened.
    const os::FileInfo& Loaded() const { return loaded_; }
    // The handle it was read through, while open (invalid after CloseRead()).
    os::HandleRef ReadHandle() const { return handle_; }

    // True when `info` describes the file that was loaded with the bytes it
    // had: device, inode, size and modification time (ns). Its metadata may
    // have changed since; a replacement takes it as it is (Replacement.cpp).
    bool IsLoadedFile(const os::FileInfo& info) const;

private:
    PinnedFile(FolderRef folder, std::string name, std::string path);
    void MendIfJournaled();

    FolderRef folder_;
    std::string name_;
    std::string path_;
    os::Handle handle_;
    os::FileInfo loaded_;
};

} // namespace sveltra
