/*
 * Creates, fills and places a replacement file. Create makes an unnamed file where the file system
 * allows it, else a uniquely named one, and Write appends at the running size. GiveName,
 * RenameOver and PutAt put it on its final name, then close the handle and empty name_. Discard,
 * which the destructor and move assignment also run, removes any temporary name left. folder_ is
 * borrowed, not owned.
 */
#include "files/TempFile.h"

#include "files/ByteTransfers.h"
#include "files/TemporaryNames.h"

#include <utility>

namespace sveltra {
namespace {

constexpr int kNamingAttempts = 100;

} // namespace

os::Result<TempFile> TempFile::Create(os::HandleRef folder, os::FolderHints& hints, const std::string& forName,
                                      std::uint32_t permissions)
{
    os::FailWritesPastSizeLimit();
    // Once NotSupported has been seen, the flag stays set and later calls go straight to a named
    // file.
    if (!hints.noUnnamedFiles.load(std::memory_order_relaxed)) {
        os::Result<os::Handle> unnamed = os::CreateUnnamedFile(folder, permissions);
        if (unnamed) {
            TempFile file(folder, unnamed.take(), {});
            file.forName_ = forName;
            return file;
        }
        // Any failure other than NotSupported goes back to the caller; only NotSupported falls
        // back to a named file.
        if (unnamed.kind() != os::ErrorKind::NotSupported) return unnamed.status();
        hints.noUnnamedFiles.store(true, std::memory_order_relaxed);
    }
    std::string name;
    os::Result<os::Handle> named =
        CreateUniquelyNamed(folder, TemporaryPrefix(forName), permissions, os::Access::Write, name);
    if (!named) return named.status();
    TempFile file(folder, named.take(), std::move(name));
    file.forName_ = forName;
    return file;
}

TempFile::TempFile(os::HandleRef folder, os::Handle handle, std::string name)
    : folder_(folder), handle_(std::move(handle)), name_(std::move(name))
{
}

// The source's name is emptied so its destructor removes nothing, and its handle is moved out so
// it closes nothing.
TempFile::TempFile(TempFile&& other) noexcept
    : folder_(other.folder_), handle_(std::move(other.handle_)), name_(std::exchange(other.name_, {})),
      forName_(std::move(other.forName_)), size_(other.size_)
{
}

TempFile& TempFile::operator=(TempFile&& other) noexcept
{
    if (this != &other) {
        // The file this object held is removed before it takes over the other's.
        Discard();
        folder_ = other.folder_;
        handle_ = std::move(other.handle_);
        name_ = std::exchange(other.name_, {});
        forName_ = std::move(other.forName_);
        size_ = other.size_;
    }
    return *this;
}

TempFile::~TempFile() { Discard(); }

void TempFile::Write(std::string_view bytes)
{
    WriteAllAt(handle_, size_, bytes);
    // Advances only after WriteAllAt returns, so the next write starts where this one ended.
    size_ += bytes.size();
}

os::IoStatus TempFile::GiveName()
{
    if (!name_.empty()) return {};
    const std::string prefix = TemporaryPrefix(forName_);
    os::IoStatus status = os::StatusOfKind(os::ErrorKind::Exists);
    for (int attempt = 0; attempt < kNamingAttempts; ++attempt) {
        std::string name = prefix + RandomSuffix();
        status = os::NameUnnamedFile(handle_, folder_, name);
        if (status.ok()) {
            name_ = std::move(name);
            return status;
        }
        if (status.kind != os::ErrorKind::Exists) return status;
    }
    return status;
}

os::IoStatus TempFile::RenameOver(const std::string& name, std::string* aside)
{
    // An unnamed file gets a name only now, just before the rename.
    if (const os::IoStatus named = GiveName(); !named.ok()) return named;
    if (const os::IoStatus renamed = os::Rename(folder_, name_, name, aside); !renamed.ok()) return renamed;
    // Cleared so that a later Discard does not remove a name this file no longer holds.
    name_.clear();
    handle_ = os::Handle();
    return {};
}

os::IoStatus TempFile::PutAt(const std::string& name, bool nameSeenFree, std::string* aside)
{
    // Naming directly with the target fails when the name was taken meanwhile; RenameOver then
    // replaces it instead.
    if (nameSeenFree && name_.empty() && os::NameUnnamedFile(handle_, folder_, name).ok()) {
        handle_ = os::Handle();
        return {};
    }
    return RenameOver(name, aside);
}

void TempFile::Discard()
{
    if (!name_.empty()) (void)os::Remove(folder_, name_);
    name_.clear();
    handle_ = os::Handle();
}

} // namespace sveltra
