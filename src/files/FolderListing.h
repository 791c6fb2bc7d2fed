#pragma once
// The files of a folder that a mask selects, as the main window's file list
// and the command line show them. Plain C++ on the file system's bytes.

#include "files/SystemFiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// One file of a listing: the name shown, and where it is relative to the
// listed folder ("a.htm", or "sub/a.htm" when a mask piece with a folder part
// found it).
struct ListedFile {
    std::string name;
    std::string path;
    bool operator==(const ListedFile&) const = default;
};

// Which symbolic links a listing takes: those to regular files, as the file
// list shows them, or every one the mask selects, for a batch that passes
// each over and says so.
enum class ListedLinks { ToFiles, All };

// The files in `folder` that match `mask`
// (FileMask.h): the mask's pieces are searched in order, an empty piece finds
// nothing, and a piece with a folder part ("sub/*.htm") searches that folder
// beneath `folder` (FolderBeneath.h); a folder part that starts with "/",
// holds "..", goes through a symbolic link or cannot be opened finds nothing.
// Taken: regular files and symbolic links to them, read-only ones too.
// Left out: dot files and files the system marks hidden or system, folders
// whatever their names, and FIFOs, sockets, devices and dangling links (with
// ListedLinks::All, every link is taken).
// A file matched by two pieces is listed twice. The result is sorted by
// FoldCase, ties by the bytes, whatever order the folder gave.
// Raises EInOutError when `folder` cannot be opened or read. Does not
// touch the process's current folder.
std::vector<ListedFile> ListMatchingFiles(const std::string& folder, std::string_view mask);

// As ListMatchingFiles, in a folder already open as `folder` (left open);
// folder parts of mask pieces are relative to it.
std::vector<ListedFile> ListMatchingFilesIn(os::HandleRef folder, std::string_view mask,
                                            ListedLinks links = ListedLinks::ToFiles);

// Orders two names the way ListMatchingFiles sorts them: <0, 0 or >0.
int CompareFileNames(std::string_view a, std::string_view b);

// The full path of `name` inside `folder`: the folder, a "/" unless it already
// ends with one (the root), then the name. "/site" + "a.htm" gives
// "/site/a.htm", "/" + "a.htm" gives "/a.htm".
std::string FullPathInFolder(std::string_view folder, std::string_view name);

} // namespace sveltra
