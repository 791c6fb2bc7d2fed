#pragma once
// The file list's rules: the files of one folder that match a mask of
// ";"-separated wildcard pieces (FolderListing.h: which files, in which
// order), when the folder is read again, and what a failed read leaves. The
// toolkit's control shows the entries and holds the selection.

#include "files/FolderListing.h"

#include <functional>
#include <string>
#include <vector>

namespace sveltra {

class FileList {
public:
    // Starts at the process's current folder with the mask "*.*" and no
    // entries. The first read is Update, SetDirectory or the control's first
    // showing; until then the accessors report an empty list.
    FileList();

    // Called after every read that went through, with the new entries in place.
    std::function<void()> Changed;

    // The listed folder, as the system reports a current folder.
    const std::string& Directory() const { return directory_; }
    // Makes `folder` current and reads it when it differs from the listed
    // one (names that differ in letter case are two folders) or nothing has
    // been read yet. Raises EInOutError when it cannot be entered or read;
    // the list then stays as it was.
    void SetDirectory(const std::string& folder);

    const std::string& Mask() const { return mask_; }
    // Stores the mask and reads again, unless it equals the present one
    // exactly or nothing has been read yet.
    void SetMask(const std::string& mask);

    // Reads the listed folder again, making it current first; raises
    // EInOutError when that fails, leaving the entries as they were.
    void Update();
    // Whether a read has been tried: a folder that cannot be entered is
    // reported once, not again by every later use of the list.
    bool ReadTried() const { return read_; }

    const std::vector<ListedFile>& Entries() const { return entries_; }
    int Count() const { return int(entries_.size()); }
    // The full path of the entry at `index`; empty when there is none.
    std::string EntryPath(int index) const;
    // Where the entry at `index` lies beneath the listed folder ("a.htm",
    // "sub/a.htm"), for a batch that opens it there; empty when there is none.
    std::string ListedPath(int index) const;

private:
    void Read(const std::string& folder);

    std::string directory_;
    std::string mask_ = "*.*";
    bool read_ = false;
    std::vector<ListedFile> entries_;
};

} // namespace sveltra
