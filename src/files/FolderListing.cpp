#include "FolderListing.h"

#include "FileMask.h"
#include "PlatformErrors.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace sveltra {
namespace {

// Follows links: a link counts as what it points at.
bool IsRegularFile(os::HandleRef folder, const os::FolderEntry& entry)
{
    if (entry.kind == os::FileKind::Regular) return true;
    if (entry.kind && entry.kind != os::FileKind::Link) return false;
    const os::Result<os::FileInfo> info = os::StatIn(folder, entry.name, os::Follow::Yes);
    return info && info->IsRegular();
}

// Adds the files of one open folder that match `pattern`. Raises EInOutError
// when reading the folder fails.
void AddMatches(os::HandleRef folder, const WildcardPattern& pattern, const std::string& folderPart,
                std::vector<ListedFile>& files)
{
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder);
    if (!entries) throw EInOutError(entries.status());
    for (const os::FolderEntry& entry : *entries) {
        const std::string& name = entry.name;
        if (name.empty() || name.front() == '.') continue;
        if (!pattern.Matches(name)) continue;
        if (!IsRegularFile(folder, entry)) continue;
        files.push_back({name, folderPart + name});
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
    const os::Result<os::Handle> base = os::OpenFolder(folder);
    if (!base) throw EInOutError(base.status());
    return ListMatchingFilesIn(*base, mask);
}

std::vector<ListedFile> ListMatchingFilesIn(os::HandleRef folder, std::string_view mask)
{
    std::vector<ListedFile> files;
    for (const std::string& piece : SplitMask(mask)) {
        const std::size_t slash = piece.rfind('/');
        std::string subFolder = ".";
        std::string_view namePart = piece;
        if (slash != std::string::npos) {
            subFolder = slash == 0 ? std::string("/") : piece.substr(0, slash);
            namePart = std::string_view(piece).substr(slash + 1);
        }
        const WildcardPattern pattern(namePart);
        // Each piece reads its folder afresh, through a handle of its own.
        if (slash == std::string::npos) {
            AddMatches(folder, pattern, std::string(), files);
            continue;
        }
        const os::Result<os::Handle> sub = os::OpenFolderIn(folder, subFolder, os::Follow::Yes);
        if (!sub) continue; // like the system's file search: a missing folder finds nothing
        AddMatches(*sub, pattern, piece.substr(0, slash + 1), files);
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
