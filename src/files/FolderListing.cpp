#include "files/FolderListing.h"

#include "files/FileMask.h"
#include "files/FolderBeneath.h"
#include "files/PlatformErrors.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

namespace sveltra {
namespace {

bool IsListed(os::HandleRef folder, const os::FolderEntry& entry, ListedLinks links)
{
    if (entry.kind == os::FileKind::Regular) return true;
    if (entry.kind == os::FileKind::Link && links == ListedLinks::All) return true;
    if (entry.kind && entry.kind != os::FileKind::Link) return false;
    if (!entry.kind && links == ListedLinks::All) {
        const os::Result<os::FileInfo> own = os::StatIn(folder, entry.name, os::Follow::No);
        if (own && own->IsLink()) return true;
    }
    // Follows links: a link counts as what it points at.
    const os::Result<os::FileInfo> info = os::StatIn(folder, entry.name, os::Follow::Yes);
    return info && info->IsRegular();
}

// Adds the files of one open folder that match `pattern`. Raises EInOutError
// when reading the folder fails.
void AddMatches(os::HandleRef folder, const WildcardPattern& pattern, const std::string& folderPart,
                ListedLinks links, std::vector<ListedFile>& files)
{
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder);
    if (!entries) throw EInOutError(entries.status());
    for (const os::FolderEntry& entry : *entries) {
        const std::string& name = entry.name;
        if (name.empty() || name.front() == '.' || entry.hidden) continue;
        if (!pattern.Matches(name)) continue;
        if (!IsListed(folder, entry, links)) continue;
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

std::vector<ListedFile> ListMatchingFilesIn(os::HandleRef folder, std::string_view mask, ListedLinks links)
{
    std::vector<ListedFile> files;
    for (const std::string& text : SplitMask(mask)) {
        const MaskPiece piece = SplitMaskPiece(text);
        if (piece.leaves) continue; // never outside the folder
        const WildcardPattern pattern(piece.pattern);
        // Each piece reads its folder afresh, through a handle of its own, so
        // that no piece starts where another one stopped.
        if (piece.folder.empty()) {
            AddMatches(folder, pattern, std::string(), links, files);
            continue;
        }
        const os::Result<os::Handle> sub = OpenFolderBeneath(folder, piece.folder);
        if (!sub) continue; // like the system's file search: a missing folder finds nothing
        AddMatches(*sub, pattern, piece.folder + "/", links, files);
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
