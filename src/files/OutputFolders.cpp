#include "files/OutputFolders.h"

#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "files/Replacement.h"

#include <utility>

namespace sveltra {

OutputFolders::OutputFolders(std::string root) : root_(std::move(root)) {}

FolderRef OutputFolders::Folder(const std::string& relative)
{
    if (last_ && relative == lastRelative_) return last_;
    if (!rootFolder_) rootFolder_ = OpenRoot();
    FolderRef folder = rootFolder_;
    for (std::size_t start = 0; start < relative.size();) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        if (slash > start) folder = OpenBelow(folder, relative.substr(start, slash - start));
        start = slash + 1;
    }
    lastRelative_ = relative;
    last_ = folder;
    return folder;
}

FolderRef OutputFolders::OpenRoot()
{
    // Like "mkdir -p": each missing folder on the user's path in turn.
    for (std::size_t slash = root_.find('/', 1); slash != std::string::npos; slash = root_.find('/', slash + 1))
        (void)os::MakeFolderAt(root_.substr(0, slash));
    if (os::MakeFolderAt(root_).ok()) {
        // Its own entry must be on disk along with what goes into it.
        const std::size_t slash = root_.find_last_of('/', root_.find_last_not_of('/'));
        const std::string parent =
            slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : root_.substr(0, slash));
        try {
            grown_.push_back(OpenFolderAt(parent));
        } catch (const EInOutError&) {
            // Flushing the parent is a courtesy: the new folder is there.
        }
    }
    FolderRef folder = OpenFolderAt(root_);
    RemoveStaleTemporaries(*folder);
    return folder;
}

FolderRef OutputFolders::OpenBelow(const FolderRef& parent, const std::string& name)
{
    const std::string path = FullPathInFolder(parent->path, name);
    // Never through a link: something other than a folder on the way is "not a folder".
    const auto open = [&] {
        os::Result<os::Handle> handle = os::OpenFolderIn(parent->handle, name, os::Follow::No);
        if (!handle && handle.kind() == os::ErrorKind::IsLink)
            return os::Result<os::Handle>(os::StatusOfKind(os::ErrorKind::NotFolder));
        return handle;
    };
    bool created = false;
    os::Result<os::Handle> handle = open();
    if (!handle && handle.kind() == os::ErrorKind::NotFound) {
        const os::IoStatus made = os::MakeFolder(parent->handle, name);
        if (!made.ok() && made.kind != os::ErrorKind::Exists) throw EInOutError(made);
        created = true;
        handle = open();
    }
    if (!handle) throw EInOutError(handle.status());
    FolderRef folder = AdoptFolder(handle.take(), path);
    if (created)
        grown_.push_back(parent);
    else
        RemoveStaleTemporaries(*folder);
    return folder;
}

} // namespace sveltra
