/*
 * Opens folders and files so that a later save works through the same open folder handle and the
 * same name instead of resolving a path again. AdoptFolder wraps an open handle with its path and
 * the folder's information; OpenFolderAt and OpenFolderBelow open a folder and pass it to
 * AdoptFolder. A PinnedFile comes from OpenNamed, which resolves links and opens the real folder,
 * or from OpenInFolder, which takes a folder it is handed. Both mend the folder, open the name for
 * reading, insist on a regular file, record its information and then mend a journaled file. Read
 * and IsLoadedFile rely on that recorded information.
 */
#include "files/PinnedFile.h"

#include "files/ByteTransfers.h"
#include "files/PlatformErrors.h"
#include "files/JournalRecovery.h"

#include <utility>

namespace sveltra {

FolderRef AdoptFolder(os::Handle handle, std::string path)
{
    auto folder = std::make_shared<OpenFolder>();
    // The folder is asked what it is before anything is stored, so a failed stat raises without
    // returning a half-filled folder.
    const os::Result<os::FileInfo> info = os::Stat(handle);
    if (!info) throw EInOutError(info.status());
    folder->handle = std::move(handle);
    folder->path = std::move(path);
    folder->info = *info;
    return folder;
}

FolderRef OpenFolderAt(const std::string& path)
{
    os::Result<os::Handle> handle = os::OpenFolder(path);
    if (!handle) throw EInOutError(handle.status());
    return AdoptFolder(handle.take(), path);
}

FolderRef OpenFolderBelow(const OpenFolder& parent, const std::string& relative, const std::string& path,
                          os::Follow follow)
{
    os::Result<os::Handle> handle = os::OpenFolderIn(parent.handle, relative, follow);
    if (!handle) throw EInOutError(handle.status());
    return AdoptFolder(handle.take(), path);
}

ELinkPassedOver::ELinkPassedOver(const std::string& path)
    : std::runtime_error(path + ": symbolic link passed over")
{
}

FolderAndName SplitPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

PinnedFile::PinnedFile(FolderRef folder, std::string name, std::string path)
    : folder_(std::move(folder)), name_(std::move(name)), path_(std::move(path))
{
}

PinnedFile PinnedFile::OpenNamed(const std::string& path)
{
    // The final target of every link on the way, resolved once, here.
    os::Result<std::string> real = os::RealPath(path);
    // A missing target gets one more try, and only when MendFolderOf reports it put something
    // back.
    if (!real && real.kind() == os::ErrorKind::NotFound && MendFolderOf(path)) real = os::RealPath(path);
    if (!real) throw EFOpenError(path);
    FolderAndName parts = SplitPath(*real);
    FolderRef folder;
    try {
        // A folder that cannot be opened is reported as the file not opening, under the user's
        // path.
        folder = OpenFolderAt(parts.folder);
    } catch (const EInOutError&) {
        throw EFOpenError(path);
    }
    MendFolder(*folder);
    // The path is kept as the user gave it, not the resolved one, so messages name what the user
    // typed.
    PinnedFile file(std::move(folder), std::move(parts.name), path);
    os::Result<os::Handle> handle = os::OpenFileIn(file.folder_->handle, file.name_, os::Access::Read);
    if (!handle) throw EFOpenError(path);
    file.handle_ = handle.take();
    const os::Result<os::FileInfo> info = os::Stat(file.handle_);
    if (!info || !info->IsRegular()) throw EFOpenError(path);
    file.loaded_ = *info;
    file.MendIfJournaled();
    return file;
}

PinnedFile PinnedFile::OpenInFolder(FolderRef folder, const std::string& name, const std::string& path)
{
    MendFolder(*folder);
    PinnedFile file(std::move(folder), name, path);
    os::Result<os::Handle> handle = os::OpenFileIn(file.folder_->handle, name, os::Access::Read);
    if (!handle) {
        // A name holding a link becomes ELinkPassedOver; every other failure becomes EFOpenError.
        if (handle.kind() == os::ErrorKind::IsLink) throw ELinkPassedOver(path);
        throw EFOpenError(path);
    }
    file.handle_ = handle.take();
    const os::Result<os::FileInfo> info = os::Stat(file.handle_);
    if (!info || !info->IsRegular()) throw EFOpenError(path);
    file.loaded_ = *info;
    file.MendIfJournaled();
    return file;
}

void PinnedFile::MendIfJournaled()
{
    // The file is stat'ed again only when MendOpenedFile reports that it changed the file, so
    // loaded_ then describes the mended file that later checks compare against.
    if (!MendOpenedFile(*folder_, name_, path_, loaded_, handle_)) return;
    const os::Result<os::FileInfo> info = os::Stat(handle_);
    if (!info) throw EFOpenError(path_);
    loaded_ = *info;
}

std::string PinnedFile::Read()
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(loaded_.size));
    // The buffer is sized to the recorded size; ReadExactlyAt must fill all of it from offset 0.
    bytes.resize(static_cast<std::size_t>(loaded_.size));
    ReadExactlyAt(handle_, 0, bytes.data(), bytes.size());
    // The size is only what the file system says: files under /proc say 0
    // and have content. What lies past it is read to the end.
    ReadRestAt(handle_, bytes);
    return bytes;
}

bool PinnedFile::IsLoadedFile(const os::FileInfo& info) const
{
    // Size and modification time are compared as well as the id, so the same inode with rewritten
    // bytes does not count as the loaded file.
    return info.IsRegular() && info.id == loaded_.id && info.size == loaded_.size &&
           info.modified == loaded_.modified;
}

} // namespace sveltra
