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
//   is given of the old one.

#include "SystemFiles.h"
#include "WindowsText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include <io.h>
#include <windows.h>
#include <winternl.h>
#include <aclapi.h>

namespace sveltra::os {
namespace {

// Not in every SDK's headers.
constexpr ULONG kFileRenameInformationEx = 65;
constexpr ULONG kRenameReplaceIfExists = 0x1;
constexpr ULONG kRenamePosixSemantics = 0x2;
constexpr NTSTATUS kStatusSuccess = 0;
constexpr NTSTATUS kStatusNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS kStatusFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr NTSTATUS kStatusAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr NTSTATUS kStatusObjectNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kStatusStoppedOnSymlink = static_cast<NTSTATUS>(0x8000002D);
constexpr DWORD kErrorDirectoryNotSupported = 336; // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD kErrorStoppedOnSymlink = 681;       // ERROR_STOPPED_ON_SYMLINK
constexpr DWORD kErrorDiskQuotaExceeded = 1295;     // ERROR_DISK_QUOTA_EXCEEDED
constexpr ULONG kFileOpen = 1;
constexpr ULONG kFileCreate = 2;
constexpr ULONG kFileDirectoryFile = 0x1;
constexpr ULONG kFileSynchronousIoNonalert = 0x20;
constexpr ULONG kFileNonDirectoryFile = 0x40;
constexpr ULONG kFileOpenReparsePoint = 0x200000;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE H(HandleRef handle) { return reinterpret_cast<HANDLE>(handle.native()); }
NativeHandle Native(HANDLE handle) { return reinterpret_cast<NativeHandle>(handle); }

IoStatus Failure(ErrorKind kind, DWORD code) { return {kind, static_cast<int>(code)}; }
IoStatus LastError() { return StatusOfCode(static_cast<int>(::GetLastError())); }

IoStatus StatusOfNt(NTSTATUS status)
{
    // The kinds that the Win32 codes run together.
    switch (status) {
    case kStatusSuccess: return {};
    case kStatusNotADirectory: return Failure(ErrorKind::NotFolder, ERROR_DIRECTORY);
    case kStatusFileIsADirectory: return Failure(ErrorKind::IsFolder, kErrorDirectoryNotSupported);
    case kStatusStoppedOnSymlink: return Failure(ErrorKind::IsLink, kErrorStoppedOnSymlink);
    default: return StatusOfCode(static_cast<int>(::RtlNtStatusToDosError(status)));
    }
}

// Links as a POSIX system knows them: symbolic links and junctions. Other
// reparse points (cloud placeholders, deduplicated files) are the files
// they stand for.
bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

FileKind KindOf(DWORD attributes, DWORD reparseTag)
{
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(reparseTag)) return FileKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
    return FileKind::Regular;
}

// 100-nanosecond ticks since 1601 as seconds and nanoseconds since 1970.
FileTime TimeOf(LARGE_INTEGER ticks)
{
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t since1970 = ticks.QuadPart - kTicksTo1970;
    std::int64_t seconds = since1970 / 10000000;
    std::int64_t rest = since1970 % 10000000;
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest * 100)};
}

std::wstring NtName(const std::string& name)
{
    std::wstring wide = WideFromUtf8(name);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
    return wide;
}

std::wstring CurrentFolder()
{
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (got < folder.size()) {
            folder.resize(got);
            return folder;
        }
        folder.resize(got);
    }
}

// A whole path as the Win32 calls take it past MAX_PATH: absolute, "\"
// between names, "." and ".." taken out (GetFullPathNameW stops at MAX_PATH
// on some systems), behind "\\?\". A bare drive ("C:") is its root here, as
// a folder cut from a file's path means it, not the drive's current folder.
std::wstring Win32Path(const std::string& path)
{
    std::wstring wide = WideFromUtf8(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    const auto driveLetter = [](wchar_t c) { return (c | 0x20) >= L'a' && (c | 0x20) <= L'z'; };
    if (wide.size() == 2 && wide[1] == L':' && driveLetter(wide[0])) wide += L'\\';
    std::wstring full;
    std::size_t rootEnd = 0; // "C:" or "\\server\share"
    if (wide.size() >= 3 && driveLetter(wide[0]) && wide[1] == L':' && wide[2] == L'\\') {
        full = wide;
        rootEnd = 2;
    } else if (wide.starts_with(L"\\\\")) {
        full = wide;
        rootEnd = full.find(L'\\', full.find(L'\\', 2) + 1);
        if (rootEnd == std::wstring::npos) rootEnd = full.size();
    } else if (wide.size() >= 2 && wide[1] == L':') {
        // Relative to a drive's current folder: only the system knows it.
        std::wstring resolved(32768, L'\0');
        const DWORD got = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(resolved.size()), resolved.data(), nullptr);
        resolved.resize(got < resolved.size() ? got : 0);
        return resolved.empty() ? wide : L"\\\\?\\" + resolved;
    } else {
        const std::wstring current = CurrentFolder();
        full = wide.starts_with(L"\\") ? current.substr(0, 2) + wide : current + L"\\" + wide;
        if (full.starts_with(L"\\\\")) {
            rootEnd = full.find(L'\\', full.find(L'\\', 2) + 1);
            if (rootEnd == std::wstring::npos) rootEnd = full.size();
        } else {
            rootEnd = 2;
        }
    }
    std::vector<std::wstring> names;
    for (std::size_t at = rootEnd; at < full.size();) {
        const std::size_t next = std::min(full.find(L'\\', at + 1), full.size());
        const std::wstring name = full.substr(at + 1, next - at - 1);
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != L".") {
            names.push_back(name);
        }
        at = next;
    }
    std::wstring result = full.substr(0, rootEnd);
    for (const std::wstring& name : names) result += L"\\" + name;
    if (names.empty()) result += L'\\';
    if (result.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + result.substr(2);
    return L"\\\\?\\" + result;
}

// The file layer's form of a path Windows gives back: no "\\?\", "/" between names.
std::string LayerPath(std::wstring wide)
{
    if (wide.starts_with(L"\\\\?\\UNC\\")) wide = L"\\\\" + wide.substr(8);
    else if (wide.starts_with(L"\\\\?\\")) wide = wide.substr(4);
    std::replace(wide.begin(), wide.end(), L'\\', L'/');
    return Utf8FromWide(wide);
}

struct Opened {
    NTSTATUS status = kStatusSuccess;
    Handle handle;
};

// NtCreateFile of `name` below `folder`: the name is looked up from the
// open folder, never through a path resolved again.
Opened OpenRelative(HandleRef folder, const std::wstring& name, ACCESS_MASK access, ULONG attributes,
                    ULONG disposition, ULONG options)
{
    UNICODE_STRING object{};
    object.Buffer = const_cast<PWSTR>(name.c_str());
    object.Length = static_cast<USHORT>(std::min<std::size_t>(name.size() * sizeof(wchar_t), 0xFFFE));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES where{};
    where.Length = sizeof where;
    where.RootDirectory = H(folder);
    where.ObjectName = &object;
    where.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    const NTSTATUS status = ::NtCreateFile(&handle, access | SYNCHRONIZE, &where, &io, nullptr, attributes, kShareAll,
                                           disposition, options | kFileSynchronousIoNonalert, nullptr, 0);
    Opened opened;
    opened.status = status;
    if (status >= 0) opened.handle = Handle(Native(handle));
    return opened;
}

Result<Handle> ResultOf(Opened opened)
{
    if (opened.status < 0) return StatusOfNt(opened.status);
    return std::move(opened.handle);
}

bool IsLinkHandle(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag);
}

NTSTATUS SetRename(HANDLE file, HandleRef folder, const std::wstring& to, bool replace, bool posix)
{
    // FILE_RENAME_INFORMATION and its Ex form share one layout: a BOOLEAN
    // or a ULONG of flags, padded to the root folder's handle.
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    const std::size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes + sizeof(wchar_t);
    auto buffer = std::make_unique<std::uint64_t[]>(size / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.get());
    if (posix) {
        const ULONG flags = kRenamePosixSemantics | (replace ? kRenameReplaceIfExists : 0);
        std::memcpy(buffer.get(), &flags, sizeof flags);
    } else {
        info->ReplaceIfExists = replace ? TRUE : FALSE;
    }
    info->RootDirectory = H(folder);
    info->FileNameLength = static_cast<ULONG>(nameBytes);
    std::memcpy(info->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
    IO_STATUS_BLOCK io{};
    return ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(size),
                                  posix ? static_cast<FILE_INFORMATION_CLASS>(kFileRenameInformationEx)
                                        : FileRenameInformation);
}

bool SetDeleteOnClose(HANDLE file, bool remove)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

std::wstring RandomName(std::wstring_view prefix)
{
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name(prefix);
    name += std::to_wstring(::GetCurrentProcessId());
    name += L'-';
    for (int i = 0; i < 6; ++i) name += kChars[rng() % (std::size(kChars) - 1)];
    return name;
}

DWORD AttributesFor(std::uint32_t permissions)
{
    return (permissions & 0222u) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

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

Result<Handle> OpenPath(const std::string& path, ACCESS_MASK access, DWORD flags)
{
    HANDLE handle = ::CreateFileW(Win32Path(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    return Handle(Native(handle));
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

// The path Windows knows the open file or folder by, in the layer's form;
// empty when it cannot say. The buffer is the longest path there is: some
// systems answer a short one with a failure instead of the size needed.
std::string FinalPathOf(HANDLE handle)
{
    std::wstring path(32768, L'\0');
    const DWORD got = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (got == 0 || got >= path.size()) return {};
    path.resize(got);
    return LayerPath(path);
}

std::string FolderPathOf(HandleRef folder) { return FinalPathOf(H(folder)); }

// A whole path: from a root ("/", "\\", "\\\\server") or a drive's root
// ("C:/"). A name such as "C:" alone is no path here: one name met beneath
// a folder must not lead out of it.
bool IsWholePath(std::string_view path)
{
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    return (!path.empty() && separator(path[0])) ||
           (path.size() >= 3 && path[1] == ':' && separator(path[2]) && (path[0] | 0x20) >= 'a' &&
            (path[0] | 0x20) <= 'z');
}

// `relative` as the native calls take it below a folder: "\\" between
// names, "." left out ("" is the folder itself). Nothing when it climbs
// with ".." or is a whole path: those go through the folder's path.
std::optional<std::wstring> NativeRelative(const std::string& relative)
{
    if (IsWholePath(relative)) return std::nullopt;
    std::wstring native;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = relative.find_first_of("/\\", start);
        const std::string piece = relative.substr(start, end == std::string::npos ? end : end - start);
        if (piece == "..") return std::nullopt;
        if (!piece.empty() && piece != ".") {
            if (!native.empty()) native += L'\\';
            native += WideFromUtf8(piece);
        }
        if (end == std::string::npos) return native;
        start = end + 1;
    }
}

// A whole path, or `relative` after the path of `folder`.
std::string PathBelow(HandleRef folder, const std::string& relative)
{
    if (IsWholePath(relative)) return relative;
    const std::string base = FolderPathOf(folder);
    return base.empty() ? std::string() : base + "/" + relative;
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
                                   static_cast<std::uint64_t>(entry->FileId.QuadPart)});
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

Result<Handle> CreateFileIn(HandleRef folder, const std::string& name, std::uint32_t permissions, Access access)
{
    return ResultOf(OpenRelative(folder, NtName(name), AccessMask(access) | DELETE | WRITE_DAC | FILE_WRITE_ATTRIBUTES,
                                 AttributesFor(permissions), kFileCreate,
                                 kFileNonDirectoryFile | kFileOpenReparsePoint));
}

Result<Handle> CreateUnnamedFile(HandleRef folder, std::uint32_t permissions, Access)
{
    // A name in the form of the layer's temporary names, so that a process
    // killed before the delete-on-close mark is set leaves a name the next
    // run removes.
    for (int attempt = 0; attempt < 100; ++attempt) {
        Opened created = OpenRelative(folder, RandomName(L".sveltra-tmp-"),
                                      AccessMask(Access::ReadWrite) | DELETE | WRITE_DAC | FILE_WRITE_ATTRIBUTES,
                                      AttributesFor(permissions), kFileCreate, kFileNonDirectoryFile);
        if (created.status == kStatusObjectNameCollision) continue;
        if (created.status < 0) return StatusOfNt(created.status);
        if (!SetDeleteOnClose(H(created.handle), true)) {
            const IoStatus failure = LastError();
            (void)created.handle.Close();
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

IoStatus Rename(HandleRef folder, const std::string& from, const std::string& to)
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
    std::wstring aside;
    for (int attempt = 0;; ++attempt) {
        aside = RandomName(L"." + target.substr(0, 200) + L".sveltra-old-");
        status = SetRename(H(old.handle), folder, aside, false, false);
        if (status != kStatusObjectNameCollision || attempt == 100) break;
    }
    if (status < 0) return StatusOfNt(status);
    status = SetRename(H(source.handle), folder, target, false, false);
    if (status < 0) {
        (void)SetRename(H(old.handle), folder, target, false, false); // the name gets its file back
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

// ---- What makes a file that file ----

namespace {

struct LocalMemory {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// Gives `to` the owner (when it differs) and the DACL of `from`; the DACL's
// inherited part comes from the folder as it would for any new file there.
// `exact`: set even when a new file would have it already (an earlier copy
// may have given `to` more).
bool CopySecurity(HANDLE from, HANDLE to, bool exact)
{
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (::GetSecurityInfo(from, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                          nullptr, &dacl, nullptr, &raw) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, LocalMemory> descriptor(raw);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(raw, &control, &revision)) return false;

    PSID newOwner = nullptr;
    PSECURITY_DESCRIPTOR newRaw = nullptr;
    if (::GetSecurityInfo(to, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &newOwner, nullptr, nullptr, nullptr,
                          &newRaw) != ERROR_SUCCESS)
        return false;
    std::unique_ptr<void, LocalMemory> newDescriptor(newRaw);
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
                                ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                               : UNPROTECTED_DACL_SECURITY_INFORMATION);
    if (owner && newOwner && !::EqualSid(owner, newOwner)) what |= OWNER_SECURITY_INFORMATION;
    if (dacl == nullptr) return (what & OWNER_SECURITY_INFORMATION) == 0; // no DACL: nothing to give
    // A file with an inherited DACL only is given it by its folder already.
    if (!exact && !(what & OWNER_SECURITY_INFORMATION) && !(control & SE_DACL_PROTECTED)) {
        bool explicitAce = false;
        for (DWORD i = 0; i < dacl->AceCount && !explicitAce; ++i) {
            void* ace = nullptr;
            if (::GetAce(dacl, i, &ace) && !(static_cast<ACE_HEADER*>(ace)->AceFlags & INHERITED_ACE)) explicitAce = true;
        }
        if (!explicitAce) return true;
    }
    return ::SetSecurityInfo(to, SE_FILE_OBJECT, what, (what & OWNER_SECURITY_INFORMATION) ? owner : nullptr, nullptr,
                             dacl, nullptr) == ERROR_SUCCESS;
}

} // namespace

bool GiveMetadata(HandleRef from, const FileInfo& fromInfo, HandleRef to, HandleRef, const FileInfo&, FolderHints&,
                  bool fresh)
{
    // Without the old file's handle only its read-only rule is known, and a
    // file being saved never has it.
    if (!from.valid()) return !fromInfo.ReadOnly();
    if (!CopySecurity(H(from), H(to), !fresh)) return false;
    // Attributes (hidden, system, archive, not indexed...) and the creation
    // time; the read-only attribute never reaches a file being saved.
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(H(from), FileBasicInfo, &basic, sizeof basic)) return false;
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
    FILE_BASIC_INFO given{};
    given.CreationTime = basic.CreationTime;
    given.FileAttributes = basic.FileAttributes & kKept;
    if (given.FileAttributes == 0) given.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(H(to), FileBasicInfo, &given, sizeof given);
}

// ---- Paths ----

Result<std::string> RealPath(const std::string& path)
{
    Result<Handle> opened = OpenPath(path, FILE_READ_ATTRIBUTES, 0);
    if (!opened) return opened.status();
    std::string real = FinalPathOf(H(*opened));
    // Where the system cannot name the file (wine past MAX_PATH), the path
    // made whole: the file just opened through it is the one it names.
    if (real.empty()) real = LayerPath(Win32Path(path));
    return real;
}

std::string TemporaryFolderPath()
{
    wchar_t path[MAX_PATH + 2] = {};
    const DWORD got = ::GetTempPathW(MAX_PATH + 1, path);
    std::wstring folder(path, got);
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return LayerPath(folder);
}

// ---- The process ----

std::uint64_t ProcessId() { return ::GetCurrentProcessId(); }

bool ProcessAlive(std::uint64_t pid)
{
    if (pid == 0) return true;
    if (pid > 0xFFFFFFFFu) return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER; // refused: alive
    DWORD code = 0;
    const bool alive = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    ::CloseHandle(process);
    return alive;
}

// Windows has no numeric users: every file is the caller's as far as the
// layer asks (FileInfo::owner is 0 too), and the read-only attribute binds
// administrators as well.
std::uint32_t EffectiveUser() { return 0; }

bool IsAdministrator() { return false; }

// Writes past a size limit fail with ERROR_FILE_TOO_LARGE on their own.
void FailWritesPastSizeLimit() {}

std::optional<std::size_t> OpenFileLimit() { return std::nullopt; }

// ---- Standard streams ----

std::optional<HandleRef> HandleOfStream(std::FILE* stream)
{
    const int fd = ::_fileno(stream);
    if (fd < 0) return std::nullopt;
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1 || handle == -2) return std::nullopt;
    return HandleRef(static_cast<NativeHandle>(handle));
}

bool IsTerminal(std::FILE* stream)
{
    const std::optional<HandleRef> handle = HandleOfStream(stream);
    DWORD mode = 0;
    return handle && ::GetConsoleMode(H(*handle), &mode);
}

// ---- Memory ----

// Large pages need a privilege ordinary users lack: the hint is not given.
void AdviseHugePages(void*, std::size_t) {}

} // namespace sveltra::os
