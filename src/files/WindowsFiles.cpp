// SystemFiles.h on Windows: handles, names opened and renamed relative to an
// open folder through the native calls (NtCreateFile with a root folder,
// FileRenameInformation), UTF-16 names, "\\?\" for whole paths.
//
// Where Windows differs from POSIX and how this side meets the header:
// - Renaming over a name that an open handle holds: POSIX-semantics rename
//   first (Windows 10 on NTFS); where the system lacks it and the plain
//   replace is refused because the old file is open (this program holds its
//   read handle until after the rename), the old file is renamed aside and
//   marked for deletion, and the new one takes the name. Another program
//   that holds the file open without delete sharing keeps it: the rename
//   fails with the sharing violation and nothing changes.
// - An unnamed temporary file is a named one marked delete-on-close: a
//   killed process leaves nothing. The mark goes just before it is named.
// - The read-only attribute is the permission bits (0444 or 0666); the
//   security descriptor, attributes and creation time are what a new file
//   is given of the old one. A new file is never created read-only, whatever
//   the bits asked: it could then not be marked delete-on-close, removed or
//   renamed over, and a failure would leave it behind.

#include "files/SystemFiles.h"
#include "files/WindowsNative.h"
#include "files/WindowsText.h"

#include <algorithm>
#include <vector>

namespace sveltra::os {

using namespace native;

namespace {

ACCESS_MASK AccessMask(Access access)
{
    // Reading includes what Stat and GiveMetadata need of the old file.
    constexpr ACCESS_MASK kRead = FILE_GENERIC_READ | READ_CONTROL;
    switch (access) {
    case Access::Read: return kRead;
    case Access::Write: return FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES;
    case Access::ReadWrite: return kRead | FILE_GENERIC_WRITE;
    }
    return kRead;
}

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;

Result<Handle> CheckedFolder(Result<Handle> opened)
{
    if (!opened) return opened;
    const Result<FileInfo> info = Stat(*opened);
    if (!info) return info.status();
    if (!info->IsFolder()) return StatusOfKind(ErrorKind::NotFolder);
    return opened;
}

} // namespace

std::string ErrorText(const IoStatus& status)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, static_cast<DWORD>(status.code), 0,
                                          reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return "Windows error " + std::to_string(static_cast<DWORD>(status.code));
    std::wstring message(text, length);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    // Messages end with a full stop of their own; the callers add one.
    if (!message.empty() && message.back() == L'.') message.pop_back();
    return Utf8FromWide(message);
}

IoStatus StatusOfCode(int code)
{
    const auto error = static_cast<DWORD>(code);
    switch (error) {
    case ERROR_SUCCESS: return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_DELETE_PENDING: return Failure(ErrorKind::NotFound, error);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Failure(ErrorKind::Exists, error);
    case ERROR_DIRECTORY: return Failure(ErrorKind::NotFolder, error);
    case kErrorDirectoryNotSupported: return Failure(ErrorKind::IsFolder, error);
    case kErrorStoppedOnSymlink:
    case ERROR_CANT_RESOLVE_FILENAME: return Failure(ErrorKind::IsLink, error);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return Failure(ErrorKind::AccessDenied, error);
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED: return Failure(ErrorKind::NotSupported, error);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kErrorDiskQuotaExceeded: return Failure(ErrorKind::NoSpace, error);
    case ERROR_FILE_TOO_LARGE: return Failure(ErrorKind::TooLarge, error);
    case ERROR_HANDLE_EOF: return Failure(ErrorKind::ShortRead, error);
    default: return Failure(ErrorKind::Other, error);
    }
}

IoStatus StatusOfKind(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None: return {};
    case ErrorKind::NotFound: return Failure(kind, ERROR_FILE_NOT_FOUND);
    case ErrorKind::Exists: return Failure(kind, ERROR_FILE_EXISTS);
    case ErrorKind::IsLink: return Failure(kind, kErrorStoppedOnSymlink);
    case ErrorKind::NotFolder: return Failure(kind, ERROR_DIRECTORY);
    case ErrorKind::IsFolder: return Failure(kind, kErrorDirectoryNotSupported);
    case ErrorKind::AccessDenied: return Failure(kind, ERROR_ACCESS_DENIED);
    case ErrorKind::NotSupported: return Failure(kind, ERROR_NOT_SUPPORTED);
    case ErrorKind::NoSpace: return Failure(kind, ERROR_DISK_FULL);
    case ErrorKind::TooLarge: return Failure(kind, ERROR_FILE_TOO_LARGE);
    case ErrorKind::ShortRead: return Failure(kind, ERROR_HANDLE_EOF);
    case ErrorKind::InUse: return Failure(kind, ERROR_LOCK_VIOLATION);
    case ErrorKind::Outside: return Failure(kind, ERROR_BAD_PATHNAME);
    case ErrorKind::Other: return Failure(kind, ERROR_IO_DEVICE);
    }
    return Failure(ErrorKind::Other, ERROR_IO_DEVICE);
}

IoStatus Handle::Close()
{
    const NativeHandle native = release();
    if (native == kNoHandle) return {};
    return ::CloseHandle(reinterpret_cast<HANDLE>(native)) ? IoStatus{} : LastError();
}

// ---- Folders ----

Result<Handle> OpenFolder(const std::string& path) { return CheckedFolder(OpenPath(path, kFolderAccess, 0)); }

Result<Handle> OpenFolderIn(HandleRef folder, const std::string& relative, Follow follow)
{
    const DWORD noFollow = follow == Follow::No ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    Result<Handle> opened = StatusOfKind(ErrorKind::NotFound);
    if (const std::optional<std::wstring> native = NativeRelative(relative)) {
        opened = ResultOf(OpenRelative(folder, *native, kFolderAccess, 0, kFileOpen,
                                       (follow == Follow::No ? kFileOpenReparsePoint : 0)));
    } else {
        // The native calls take no "..": the folder's own path with
        // `relative` after it, resolved as Windows resolves paths.
        const std::string path = PathBelow(folder, relative);
        if (path.empty()) return LastError();
        opened = OpenPath(path, kFolderAccess, noFollow);
    }
    if (opened && follow == Follow::No && IsLinkHandle(H(*opened))) return StatusOfKind(ErrorKind::IsLink);
    return CheckedFolder(std::move(opened));
}

IoStatus MakeFolder(HandleRef folder, const std::string& name)
{
    Opened made = OpenRelative(folder, NtName(name), FILE_LIST_DIRECTORY, FILE_ATTRIBUTE_NORMAL, kFileCreate,
                               kFileDirectoryFile);
    return made.status < 0 ? StatusOfNt(made.status) : made.handle.Close();
}

IoStatus MakeFolderAt(const std::string& path)
{
    return ::CreateDirectoryW(Win32Path(path).c_str(), nullptr) ? IoStatus{} : LastError();
}

Result<std::vector<FolderEntry>> ListFolder(HandleRef folder)
{
    // A handle of its own: a listing's place is kept in the handle.
    Opened own = OpenRelative(folder, L"", FILE_LIST_DIRECTORY, 0, kFileOpen, kFileDirectoryFile);
    if (own.status < 0) return StatusOfNt(own.status);
    std::vector<FolderEntry> entries;
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    for (bool first = true;; first = false) {
        if (!::GetFileInformationByHandleEx(H(own.handle), first ? FILE_INFO_BY_HANDLE_CLASS(FileIdBothDirectoryRestartInfo) : FILE_INFO_BY_HANDLE_CLASS(FileIdBothDirectoryInfo),
                                            buffer.data(), static_cast<DWORD>(buffer.size() * sizeof buffer[0]))) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) return entries;
            return StatusOfCode(static_cast<int>(error));
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + at);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                // For a reparse point the EA size field holds its tag.
                entries.push_back({Utf8FromWide(name), KindOf(entry->FileAttributes, entry->EaSize),
                                   static_cast<std::uint64_t>(entry->FileId.QuadPart),
                                   (entry->FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0});
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
}

// ---- Files in a folder ----

Result<Handle> OpenFileIn(HandleRef folder, const std::string& name, Access access)
{
    // The link itself is opened, never what it points at, and refused.
    Result<Handle> opened = ResultOf(OpenRelative(folder, NtName(name), AccessMask(access), 0, kFileOpen,
                                                  kFileOpenReparsePoint |
                                                      (access == Access::Read ? 0 : kFileNonDirectoryFile)));
    if (opened && IsLinkHandle(H(*opened))) return StatusOfKind(ErrorKind::IsLink);
    return opened;
}

Result<Handle> CreateFileIn(HandleRef folder, const std::string& name, std::uint32_t, Access access)
{
    return ResultOf(OpenRelative(folder, NtName(name), AccessMask(access) | DELETE | WRITE_DAC | FILE_WRITE_ATTRIBUTES,
                                 FILE_ATTRIBUTE_NORMAL, kFileCreate,
                                 kFileNonDirectoryFile | kFileOpenReparsePoint));
}

Result<Handle> CreateUnnamedFile(HandleRef folder, std::uint32_t, Access)
{
    // A name in the form of the layer's temporary names, so that a process
    // killed before the delete-on-close mark is set leaves a name the next
    // run removes.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name = RandomName(L".sveltra-tmp-");
        Opened created = OpenRelative(folder, name, AccessMask(Access::ReadWrite) | DELETE | WRITE_DAC | FILE_WRITE_ATTRIBUTES,
                                      FILE_ATTRIBUTE_NORMAL, kFileCreate, kFileNonDirectoryFile);
        if (created.status == kStatusObjectNameCollision) continue;
        if (created.status < 0) return StatusOfNt(created.status);
        if (!SetDeleteOnClose(H(created.handle), true)) {
            const IoStatus failure = LastError();
            (void)created.handle.Close();
            (void)Remove(folder, Utf8FromWide(name)); // no temporary outlives a failure
            return failure;
        }
        return std::move(created.handle);
    }
    return StatusOfKind(ErrorKind::Exists);
}

IoStatus NameUnnamedFile(HandleRef file, HandleRef folder, const std::string& name)
{
    // The mark goes first: a file marked for deletion cannot be renamed.
    if (!SetDeleteOnClose(H(file), false)) return LastError();
    const NTSTATUS status = SetRename(H(file), folder, NtName(name), false, false);
    if (status < 0) {
        (void)SetDeleteOnClose(H(file), true);
        return StatusOfNt(status);
    }
    return {};
}

Result<FileInfo> Stat(HandleRef file)
{
    if (::GetFileType(H(file)) != FILE_TYPE_DISK) {
        if (::GetLastError() != NO_ERROR && ::GetFileType(H(file)) == FILE_TYPE_UNKNOWN) return LastError();
        FileInfo info;
        info.kind = FileKind::Other;
        return info;
    }
    BY_HANDLE_FILE_INFORMATION by{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(H(file), &by) ||
        !::GetFileInformationByHandleEx(H(file), FileBasicInfo, &basic, sizeof basic))
        return LastError();
    DWORD tag = 0;
    if (by.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        FILE_ATTRIBUTE_TAG_INFO tagInfo{};
        if (::GetFileInformationByHandleEx(H(file), FileAttributeTagInfo, &tagInfo, sizeof tagInfo))
            tag = tagInfo.ReparseTag;
    }
    FileInfo info;
    info.kind = KindOf(by.dwFileAttributes, tag);
    info.id = {by.dwVolumeSerialNumber, (std::uint64_t{by.nFileIndexHigh} << 32) | by.nFileIndexLow};
    info.size = (std::uint64_t{by.nFileSizeHigh} << 32) | by.nFileSizeLow;
    info.links = by.nNumberOfLinks;
    info.modified = TimeOf(basic.LastWriteTime);
    info.changed = TimeOf(basic.ChangeTime);
    info.permissions = info.IsFolder() ? 0777u : (by.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
    return info;
}

Result<FileInfo> StatIn(HandleRef folder, const std::string& name, Follow follow)
{
    Result<Handle> opened = StatusOfKind(ErrorKind::NotFound);
    if (const std::optional<std::wstring> native = NativeRelative(name)) {
        opened = ResultOf(OpenRelative(folder, *native, FILE_READ_ATTRIBUTES, 0, kFileOpen,
                                       follow == Follow::No ? kFileOpenReparsePoint : 0));
    } else {
        const std::string path = PathBelow(folder, name);
        if (path.empty()) return LastError();
        opened = OpenPath(path, FILE_READ_ATTRIBUTES, follow == Follow::No ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    }
    if (!opened) return opened.status();
    return Stat(*opened);
}

Result<FileInfo> StatPath(const std::string& path, Follow follow)
{
    Result<Handle> opened =
        OpenPath(path, FILE_READ_ATTRIBUTES, follow == Follow::No ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    if (!opened) return opened.status();
    return Stat(*opened);
}

IoStatus Rename(HandleRef folder, const std::string& from, const std::string& to, std::string* asideLeft)
{
    const std::wstring target = NtName(to);
    Opened source = OpenRelative(folder, NtName(from), DELETE, 0, kFileOpen, kFileOpenReparsePoint);
    if (source.status < 0) return StatusOfNt(source.status);

    // POSIX semantics replace a name whose file is open (with delete
    // sharing) at once; systems without them say so, and the plain replace
    // is tried.
    NTSTATUS status = SetRename(H(source.handle), folder, target, true, true);
    if (status >= 0) return {};
    const IoStatus posix = StatusOfNt(status);
    if (posix.kind != ErrorKind::NotSupported && posix.code != ERROR_INVALID_PARAMETER &&
        status != static_cast<NTSTATUS>(0xC0000003) /* STATUS_INVALID_INFO_CLASS */)
        return posix;
    status = SetRename(H(source.handle), folder, target, true, false);
    if (status >= 0) return {};
    if (status != kStatusAccessDenied) return StatusOfNt(status);

    // The plain replace refuses a name whose file is open anywhere. Opening
    // it for deletion tells whether every holder shares deletion (this
    // program's own read handle does); another program's handle without it
    // keeps the file, and the rename fails with that sharing violation.
    Opened old = OpenRelative(folder, target, DELETE | FILE_READ_ATTRIBUTES, 0, kFileOpen,
                              kFileOpenReparsePoint | kFileNonDirectoryFile);
    if (old.status < 0) return StatusOfNt(old.status);
    // What the aside name and the deletion would touch must be this
    // folder's file: wine opens a Unix symbolic link as its target.
    if (!NamedIn(H(old.handle), folder, target)) return StatusOfCode(ERROR_CANT_RESOLVE_FILENAME);
    // The aside name says whose it is and what name it had, so that a run
    // killed between the two renames leaves the next run in this folder what
    // it needs to give the name its file back (TemporaryNames.h reads it).
    std::wstring aside;
    const bool cut = target.size() > 200;
    for (int attempt = 0;; ++attempt) {
        aside = RandomName(L"." + target.substr(0, 200) + (cut ? L".sveltra-cut-" : L".sveltra-old-"));
        status = SetRename(H(old.handle), folder, aside, false, false);
        if (status != kStatusObjectNameCollision || attempt == 100) break;
    }
    if (status < 0) return StatusOfNt(status);
    status = SetRename(H(source.handle), folder, target, false, false);
    if (status < 0) {
        // The name gets its file back; where even that fails, the caller
        // says where the old bytes are.
        NTSTATUS back = -1;
        for (int attempt = 0; attempt < 3 && back < 0; ++attempt) back = SetRename(H(old.handle), folder, target, false, false);
        if (back < 0 && asideLeft != nullptr) *asideLeft = Utf8FromWide(aside);
        return StatusOfNt(status);
    }
    // Gone when its last handle closes; till then under the aside name.
    (void)SetDeleteOnClose(H(old.handle), true);
    return {};
}

IoStatus RenameNoReplace(HandleRef folder, const std::string& from, const std::string& to)
{
    Opened source = OpenRelative(folder, NtName(from), DELETE, 0, kFileOpen, kFileOpenReparsePoint);
    if (source.status < 0) return StatusOfNt(source.status);
    return StatusOfNt(SetRename(H(source.handle), folder, NtName(to), false, false));
}

// The mark would be an alternate data stream, which FAT, exFAT, many shares
// and wine do not keep: not offered, and a rewrite in place is proven by the
// file's identity (whose index carries NTFS's reuse count) and birth instead.
Result<std::string> ReadMark(HandleRef) { return StatusOfKind(ErrorKind::NotSupported); }
IoStatus SetMark(HandleRef, std::string_view) { return StatusOfKind(ErrorKind::NotSupported); }
IoStatus ClearMark(HandleRef) { return {}; }

Result<FileTime> BirthTime(HandleRef file)
{
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(H(file), FileBasicInfo, &basic, sizeof basic)) return LastError();
    if (basic.CreationTime.QuadPart == 0) return StatusOfKind(ErrorKind::NotSupported);
    return TimeOf(basic.CreationTime);
}

IoStatus TryLock(HandleRef file)
{
    // One byte far past any content: Windows locks are mandatory, and a
    // lock there blocks nobody's reads or writes.
    OVERLAPPED at = {};
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (::LockFileEx(H(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Failure(ErrorKind::InUse, ERROR_LOCK_VIOLATION);
    return StatusOfCode(static_cast<int>(error));
}

IoStatus Remove(HandleRef folder, const std::string& name)
{
    Opened file = OpenRelative(folder, NtName(name), DELETE, 0, kFileOpen,
                               kFileOpenReparsePoint | kFileNonDirectoryFile);
    if (file.status < 0) return StatusOfNt(file.status);
    if (!SetDeleteOnClose(H(file.handle), true)) return LastError();
    return file.handle.Close();
}

bool MayWrite(HandleRef folder, const std::string& name)
{
    // The read-only attribute, then the file's security, asked of the
    // system by an open for writing (which changes nothing). A file another
    // program holds without write sharing may be written once it lets go.
    if (const Result<FileInfo> info = StatIn(folder, name, Follow::No); info && info->ReadOnly()) return false;
    Opened probe = OpenRelative(folder, NtName(name), FILE_WRITE_DATA, 0, kFileOpen,
                                kFileOpenReparsePoint | kFileNonDirectoryFile);
    if (probe.status >= 0) return true;
    return StatusOfNt(probe.status).code == ERROR_SHARING_VIOLATION;
}

// ---- Reading and writing ----

namespace {

constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

OVERLAPPED At(std::uint64_t offset)
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

} // namespace

Result<std::size_t> ReadAt(HandleRef file, std::uint64_t offset, char* to, std::size_t size)
{
    OVERLAPPED at = At(offset);
    DWORD got = 0;
    if (::ReadFile(H(file), to, static_cast<DWORD>(std::min(size, kMostPerCall)), &got, &at)) return std::size_t{got};
    if (::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
    return LastError();
}

Result<std::size_t> ReadNext(HandleRef file, char* to, std::size_t size)
{
    DWORD got = 0;
    if (::ReadFile(H(file), to, static_cast<DWORD>(std::min(size, kMostPerCall)), &got, nullptr)) return std::size_t{got};
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return std::size_t{0}; // the writer is done
    return StatusOfCode(static_cast<int>(error));
}

Result<std::size_t> WriteAt(HandleRef file, std::uint64_t offset, std::string_view bytes)
{
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    if (::WriteFile(H(file), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostPerCall)), &written, &at))
        return std::size_t{written};
    return LastError();
}

Result<std::size_t> WriteNext(HandleRef file, std::string_view bytes)
{
    DWORD written = 0;
    if (::WriteFile(H(file), bytes.data(), static_cast<DWORD>(std::min(bytes.size(), kMostPerCall)), &written, nullptr))
        return std::size_t{written};
    return LastError();
}

Result<std::uint64_t> Position(HandleRef file)
{
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(H(file), LARGE_INTEGER{}, &at, FILE_CURRENT)) return LastError();
    return static_cast<std::uint64_t>(at.QuadPart);
}

IoStatus Truncate(HandleRef file, std::uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(H(file), FileEndOfFileInfo, &end, sizeof end) ? IoStatus{} : LastError();
}

IoStatus CopyContent(HandleRef from, HandleRef to, std::uint64_t size)
{
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::uint64_t at = 0; at < size;) {
        const Result<std::size_t> got =
            ReadAt(from, at, buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - at)));
        if (!got) return got.status();
        if (*got == 0) return StatusOfKind(ErrorKind::ShortRead);
        for (std::string_view left(buffer.data(), *got); !left.empty();) {
            const Result<std::size_t> written = WriteAt(to, at, left);
            if (!written) return written.status();
            if (*written == 0) return StatusOfKind(ErrorKind::NoSpace);
            left.remove_prefix(*written);
            at += *written;
        }
    }
    return {};
}

// ---- Flushing ----

IoStatus FlushFolder(HandleRef folder)
{
    // FlushFileBuffers on a folder needs a handle that may add to it, which
    // the folder's own handle has not: one of its own for the flush.
    Opened writable = OpenRelative(folder, L"", FILE_ADD_FILE, 0, kFileOpen, kFileDirectoryFile);
    if (writable.status < 0) return StatusOfFlushCode(static_cast<int>(StatusOfNt(writable.status).code));
    return ::FlushFileBuffers(H(writable.handle)) ? IoStatus{}
                                                  : StatusOfFlushCode(static_cast<int>(::GetLastError()));
}

IoStatus Flush(HandleRef file)
{
    if (const Result<FileInfo> info = Stat(file); info && info->IsFolder()) return FlushFolder(file);
    return ::FlushFileBuffers(H(file)) ? IoStatus{} : StatusOfFlushCode(static_cast<int>(::GetLastError()));
}

IoStatus FlushData(HandleRef file) { return Flush(file); }

IoStatus StatusOfFlushCode(int code)
{
    // A handle without write access (nothing written through it waits) and
    // consoles, pipes and devices without the operation.
    switch (static_cast<DWORD>(code)) {
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED: return Failure(ErrorKind::NotSupported, static_cast<DWORD>(code));
    default: return StatusOfCode(code);
    }
}

std::vector<IoStatus> FlushTogether(std::span<const HandleRef> files)
{
    // Windows flushes a whole volume only for an administrator's volume
    // handle: one FlushFileBuffers per file, each its data, its metadata
    // and the device's cache.
    std::vector<IoStatus> statuses;
    statuses.reserve(files.size());
    for (const HandleRef file : files) statuses.push_back(Flush(file));
    return statuses;
}

void StartWriteBack(HandleRef) {}

} // namespace sveltra::os
