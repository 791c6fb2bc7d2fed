/*
 * Walks a folder tree depth first: Walk::Folder lists the matching files of one open folder, hands
 * them to the visitor, then opens each visible sub-folder from the parent's handle without
 * following links and recurses. The chain of open parents is kept in ancestors_, and its file IDs
 * stop a folder from being entered below itself. Failures below the root go to the visitor's
 * Unreadable and the walk goes on, while failures at the root propagate.
 */
#include "files/FolderTree.h"

#include "files/PlatformErrors.h"
#include "files/JournalRecovery.h"

#include <algorithm>
#include <utility>

namespace sveltra {
namespace {

// The visible sub-folders of an open folder, in listing order; nothing but
// real folders (a link to one is left out). Raises EInOutError.
std::vector<std::string> SubFolderNames(os::HandleRef folder)
{
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder);
    if (!entries) throw EInOutError(entries.status());
    std::vector<std::string> names;
    for (const os::FolderEntry& entry : *entries) {
        if (entry.name.front() == '.') continue; // hidden
        bool isFolder = entry.kind == os::FileKind::Folder;
        // The listing gave no kind, so a stat without following links decides, and a link to a
        // folder stays out.
        if (!entry.kind) {
            const os::Result<os::FileInfo> info = os::StatIn(folder, entry.name, os::Follow::No);
            isFolder = info && info->IsFolder();
        }
        if (isFolder) names.push_back(entry.name);
    }
    // Sorted with CompareFileNames, so sub-folders are entered in the same order in which files
    // are listed.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
    return names;
}

class Walk {
public:
    Walk(std::string_view mask, bool recursive, FolderTreeVisitor& visitor)
        : mask_(mask), recursive_(recursive), visitor_(visitor)
    {
    }

    // Lists `folder`, then descends. Raises EInOutError for this folder.
    void Folder(const FolderRef& folder, const std::string& relative)
    {
        MendFolder(*folder);
        std::vector<ListedFile> files = ListMatchingFilesIn(folder->handle, mask_, ListedLinks::All);
        std::vector<std::string> subFolders;
        // Read before Visit, so the list of sub-folders reflects the folder as it was before the
        // visitor acted.
        if (recursive_) subFolders = SubFolderNames(folder->handle);
        visitor_.Visit(folder, relative, std::move(files));
        if (subFolders.empty()) return;

        ancestors_.push_back(folder);
        for (const std::string& name : subFolders) {
            const std::string subRelative = relative.empty() ? name : relative + "/" + name;
            const std::string path = FullPathInFolder(folder->path, name);
            // Not through a link: a name swapped for one since it was listed is not entered.
            FolderRef sub;
            try {
                sub = OpenFolderBelow(*folder, name, path, os::Follow::No);
            } catch (const EInOutError& e) {
                visitor_.Unreadable(path, e.status());
                continue;
            }
            // Skipped silently, not reported as Unreadable.
            if (IsAncestor(sub->info)) continue; // a folder mounted below itself
            try {
                Folder(sub, subRelative);
            } catch (const EInOutError& e) {
                visitor_.Unreadable(path, e.status());
            }
        }
        ancestors_.pop_back();
    }

private:
    bool IsAncestor(const os::FileInfo& info) const
    {
        return std::any_of(ancestors_.begin(), ancestors_.end(), [&](const FolderRef& a) { return a->info.id == info.id; });
    }

    std::string_view mask_;
    bool recursive_;
    FolderTreeVisitor& visitor_;
    std::vector<FolderRef> ancestors_;
};

} // namespace

void WalkFolderTree(const std::string& root, std::string_view mask, bool recursive, FolderTreeVisitor& visitor)
{
    Walk(mask, recursive, visitor).Folder(OpenFolderAt(root), "");
}

} // namespace sveltra
