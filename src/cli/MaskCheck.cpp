#include "cli/MaskCheck.h"

#include "files/FileMask.h"
#include "files/FolderBeneath.h"
#include "files/FolderListing.h"
#include "files/FolderTree.h"
#include "files/PlatformErrors.h"
#include "cli/ShownPath.h"
#include "files/SystemFiles.h"

namespace sveltra::cli {
namespace {

struct LinkedPiece {
    std::string piece;
    std::string link; // the full path of the link met
};

// Tries each folder part in every folder the walk visits; stops the walk at
// the first one that meets a link.
class LinkFinder : public FolderTreeVisitor {
public:
    explicit LinkFinder(std::vector<std::pair<std::string, MaskPiece>> pieces) : pieces_(std::move(pieces)) {}

    void Visit(const FolderRef& folder, const std::string&, std::vector<ListedFile>) override
    {
        for (const auto& [text, piece] : pieces_) {
            if (OpenFolderBeneath(folder->handle, piece.folder).kind() != os::ErrorKind::IsLink) continue;
            // Which name on the way is the link: the shortest part that meets it.
            std::string part;
            for (std::size_t start = 0; start <= piece.folder.size();) {
                std::size_t end = piece.folder.find('/', start);
                if (end == std::string::npos) end = piece.folder.size();
                part = piece.folder.substr(0, end);
                if (!OpenFolderBeneath(folder->handle, part)) break;
                start = end + 1;
            }
            throw LinkedPiece{text, FullPathInFolder(folder->path, part)};
        }
    }
    void Unreadable(const std::string&, const os::IoStatus&) override {} // the run reports it

private:
    std::vector<std::pair<std::string, MaskPiece>> pieces_;
};

} // namespace

std::optional<std::string> MaskProblem(std::string_view mask, const std::vector<std::string>& paths, bool recursive)
{
    if (const auto piece = PieceLeavingFolder(mask))
        return "mask piece " + QuotedPath(*piece) +
               " reaches outside the folder (a folder part may not start with '/' or hold '..')";

    std::vector<std::pair<std::string, MaskPiece>> pieces;
    for (const std::string& text : SplitMask(mask)) {
        MaskPiece piece = SplitMaskPiece(text);
        if (!piece.folder.empty()) pieces.emplace_back(text, std::move(piece));
    }
    if (pieces.empty()) return std::nullopt;

    LinkFinder finder(std::move(pieces));
    for (const std::string& path : paths) {
        if (path == "-") continue;
        const os::Result<os::FileInfo> info = os::StatPath(path, os::Follow::Yes);
        if (!info || !info->IsFolder()) continue;
        try {
            // An empty mask: only the folders matter here.
            WalkFolderTree(path, "", recursive, finder);
        } catch (const LinkedPiece& linked) {
            return "mask piece " + QuotedPath(linked.piece) + " goes through the symbolic link " + ShownPath(linked.link);
        } catch (const EInOutError&) {
            // The run reports a folder it cannot list.
        }
    }
    return std::nullopt;
}

} // namespace sveltra::cli
