#include "FolderTree.h"

#include "FileDescriptor.h"
#include "PlatformErrors.h"
#include "RewriteJournal.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace sveltra {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The visible sub-folders of an open folder, in listing order; nothing but
// real folders (a link to one is left out). Raises EInOutError(errno).
std::vector<std::string> SubFolderNames(int folderFd)
{
    // A descriptor of its own, so that reading does not move the shared one.
    FileDescriptor fd(::openat(folderFd, ".", kFolderFlags));
    if (fd.get() < 0) throw EInOutError(errno);
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.get()));
    if (!dir) throw EInOutError(errno);
    fd.release();

    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) throw EInOutError(errno);
            break;
        }
        if (entry->d_name[0] == '.') continue; // hidden, "." and ".."
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (isFolder) names.emplace_back(entry->d_name);
    }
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
        std::vector<ListedFile> files = ListMatchingFilesIn(folder->fd.get(), mask_, ListedLinks::All);
        std::vector<std::string> subFolders;
        if (recursive_) subFolders = SubFolderNames(folder->fd.get());
        visitor_.Visit(folder, relative, std::move(files));
        if (subFolders.empty()) return;

        ancestors_.push_back(folder);
        for (const std::string& name : subFolders) {
            const std::string subRelative = relative.empty() ? name : relative + "/" + name;
            const std::string path = FullPathInFolder(folder->path, name);
            // O_NOFOLLOW: a name swapped for a link since it was listed is not entered.
            auto sub = std::make_shared<OpenFolder>(
                OpenFolder{FileDescriptor(::openat(folder->fd.get(), name.c_str(), kFolderFlags | O_NOFOLLOW)),
                           path,
                           {}});
            if (sub->fd.get() < 0 || ::fstat(sub->fd.get(), &sub->info) != 0) {
                visitor_.Unreadable(path, errno);
                continue;
            }
            if (IsAncestor(sub->info)) continue; // a folder mounted below itself
            try {
                Folder(sub, subRelative);
            } catch (const EInOutError& e) {
                visitor_.Unreadable(path, e.errorCode());
            }
        }
        ancestors_.pop_back();
    }

private:
    bool IsAncestor(const struct stat& info) const
    {
        return std::any_of(ancestors_.begin(), ancestors_.end(), [&](const FolderRef& a) {
            return a->info.st_dev == info.st_dev && a->info.st_ino == info.st_ino;
        });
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
