#include "FolderListing.h"

#include "FileDescriptor.h"
#include "FileMask.h"
#include "FolderBeneath.h"
#include "PlatformErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <numeric>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sveltra {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Opens `folderPart` beneath `base` ("" for `base` itself); null with errno
// set when that fails.
DirHandle OpenFolderAt(int base, const std::string& folderPart)
{
    FileDescriptor fd = OpenFolderBeneath(base, folderPart);
    if (fd.get() < 0) return nullptr;
    DIR* dir = ::fdopendir(fd.get());
    if (dir == nullptr) return nullptr;
    fd.release();
    return DirHandle(dir);
}

bool IsListed(int dirFd, const dirent& entry, ListedLinks links)
{
    switch (entry.d_type) {
    case DT_REG: return true;
    case DT_LNK:
        if (links == ListedLinks::All) return true;
        [[fallthrough]];
    case DT_UNKNOWN: {
        if (links == ListedLinks::All) {
            struct stat own {};
            if (::fstatat(dirFd, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode)) return true;
        }
        // Follows links: a link counts as what it points at.
        struct stat info {};
        return ::fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    default: return false;
    }
}

// Adds the files of one open folder that match `pattern`. Raises EInOutError
// when reading the folder fails part-way.
void AddMatches(DIR* dir, const WildcardPattern& pattern, const std::string& folderPart, ListedLinks links,
                std::vector<ListedFile>& files)
{
    const int dirFd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) throw EInOutError(errno);
            return;
        }
        const std::string_view name = entry->d_name;
        if (name.empty() || name.front() == '.') continue;
        if (!pattern.Matches(name)) continue;
        if (!IsListed(dirFd, *entry, links)) continue;
        files.push_back({std::string(name), folderPart + std::string(name)});
    }
}

int CompareBytes(std::string_view a, std::string_view b)
{
    // std::string_view compares through char_traits<char>, which orders as
    // unsigned char, so bytes from 0x80 on sort after ASCII.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

std::vector<ListedFile> ListMatchingFiles(const std::string& folder, std::string_view mask)
{
    const FileDescriptor base(::open(folder.c_str(), kDirFlags));
    if (base.get() < 0) throw EInOutError(errno);
    return ListMatchingFilesIn(base.get(), mask);
}

std::vector<ListedFile> ListMatchingFilesIn(int folderFd, std::string_view mask, ListedLinks links)
{
    std::vector<ListedFile> files;
    for (const std::string& text : SplitMask(mask)) {
        const MaskPiece piece = SplitMaskPiece(text);
        if (piece.leaves) continue; // never outside the folder
        const WildcardPattern pattern(piece.pattern);
        // Each piece reads its folder afresh, on a descriptor of its own, so
        // that no piece starts where another one stopped.
        DirHandle dir = OpenFolderAt(folderFd, piece.folder);
        if (!dir) {
            if (piece.folder.empty()) throw EInOutError(errno);
            continue; // like the system's file search: a missing folder finds nothing
        }
        AddMatches(dir.get(), pattern, piece.folder.empty() ? std::string() : piece.folder + "/", links, files);
    }

    std::vector<std::string> keys;
    keys.reserve(files.size());
    for (const ListedFile& file : files) keys.push_back(FoldCase(file.name));
    std::vector<std::size_t> order(files.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so that a name found by two pieces keeps the pieces' order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int c = CompareBytes(keys[x], keys[y]);
        return c != 0 ? c < 0 : CompareBytes(files[x].name, files[y].name) < 0;
    });
    std::vector<ListedFile> sorted;
    sorted.reserve(files.size());
    for (const std::size_t i : order) sorted.push_back(std::move(files[i]));
    return sorted;
}

int CompareFileNames(std::string_view a, std::string_view b)
{
    const int c = CompareBytes(FoldCase(a), FoldCase(b));
    return c != 0 ? c : CompareBytes(a, b);
}

std::string FullPathInFolder(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (!path.ends_with('/')) path += '/';
    path += name;
    return path;
}

} // namespace sveltra
