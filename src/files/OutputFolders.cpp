#include "OutputFolders.h"

#include "FileDescriptor.h"
#include "FolderListing.h"
#include "PlatformErrors.h"
#include "Replacement.h"

#include <cerrno>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace sveltra {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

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
        ::mkdir(root_.substr(0, slash).c_str(), 0777);
    if (::mkdir(root_.c_str(), 0777) == 0) {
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
    auto open = [&] {
        return std::make_shared<OpenFolder>(OpenFolder{
            FileDescriptor(::openat(parent->fd.get(), name.c_str(), kFolderFlags | O_NOFOLLOW)), path, {}});
    };
    auto folder = open();
    bool created = false;
    if (folder->fd.get() < 0 && errno == ENOENT) {
        if (::mkdirat(parent->fd.get(), name.c_str(), 0777) != 0 && errno != EEXIST) throw EInOutError(errno);
        created = true;
        folder = open();
    }
    if (folder->fd.get() < 0) throw EInOutError(errno == ELOOP ? ENOTDIR : errno);
    if (::fstat(folder->fd.get(), &folder->info) != 0) throw EInOutError(errno);
    if (created)
        grown_.push_back(parent);
    else
        RemoveStaleTemporaries(*folder);
    return folder;
}

} // namespace sveltra
