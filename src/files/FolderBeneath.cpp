/*
 * Splits mask pieces into a folder part and a pattern, and opens a folder part one name at a time
 * from an open handle without following links. SplitMaskPiece only flags a piece that leaves,
 * while OpenFolderBeneath refuses one outright: Outside for ".." or a part that StartsElsewhere,
 * IsLink when a name on the way is a link.
 */
#include "files/FolderBeneath.h"

#include "files/FileMask.h"
#include "files/FolderListing.h"
#include "files/PlatformErrors.h"

#include <utility>

namespace sveltra {

MaskPiece SplitMaskPiece(std::string_view piece)
{
    MaskPiece split;
    const std::size_t slash = piece.rfind('/');
    if (slash == std::string_view::npos) {
        split.pattern = piece;
        split.leaves = os::StartsElsewhere(piece); // "C:*.htm" on Windows
        return split;
    }
    split.pattern = piece.substr(slash + 1);
    const std::string_view folder = piece.substr(0, slash);
    split.leaves = folder.empty() || os::StartsElsewhere(folder); // "/x" splits as "" and "x"
    // Runs up to folder.size() inclusive, so the name after the last "/" is taken too;
    // "inc//./sub" gives "inc/sub".
    for (std::size_t start = 0; start <= folder.size();) {
        std::size_t end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") split.leaves = true;
        if (!split.folder.empty()) split.folder += '/';
        split.folder += name;
    }
    return split;
}

std::optional<std::string> PieceLeavingFolder(std::string_view mask)
{
    for (const std::string& piece : SplitMask(mask))
        if (SplitMaskPiece(piece).leaves) return piece;
    return std::nullopt;
}

os::Result<os::Handle> OpenFolderBeneath(os::HandleRef base, std::string_view folderPart)
{
    if (os::StartsElsewhere(folderPart)) return os::StatusOfKind(os::ErrorKind::Outside);
    // A handle of its own even for the folder itself, so that the caller
    // may read it without moving the base's position.
    os::Result<os::Handle> current = os::OpenFolderIn(base, ".", os::Follow::No);
    // Stops as soon as an open fails, including the first one of "."; that failed result is then
    // returned as it is.
    for (std::size_t start = 0; current && start < folderPart.size();) {
        std::size_t end = folderPart.find('/', start);
        if (end == std::string_view::npos) end = folderPart.size();
        const std::string name(folderPart.substr(start, end - start));
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") return os::StatusOfKind(os::ErrorKind::Outside);
        os::Result<os::Handle> next = os::OpenFolderIn(*current, name, os::Follow::No);
        // For IsLink, a bare status of that kind is returned; any other failure keeps the system's
        // status.
        if (!next) return next.kind() == os::ErrorKind::IsLink ? os::StatusOfKind(os::ErrorKind::IsLink) : next.status();
        current = std::move(next);
    }
    return current;
}

FolderRef OpenFolderBeneath(const FolderRef& base, std::string_view folderPart)
{
    os::Result<os::Handle> handle = OpenFolderBeneath(base->handle, folderPart);
    if (!handle) throw EInOutError(handle.status());
    return AdoptFolder(handle.take(), folderPart.empty() ? base->path : FullPathInFolder(base->path, folderPart));
}

} // namespace sveltra
