/*
 * Gives the Windows file layer its native helpers: NT statuses to the layer's error kinds,
 * attributes and reparse tags to file kinds, FILETIME ticks to Unix time, and layer names and
 * paths to the UTF-16 forms the NT and Win32 calls take. OpenRelative opens a name below an open
 * folder handle through NtCreateFile. NativeRelative says when a relative name can go that way,
 * and PathBelow builds a whole path for OpenPath when it cannot. SetRename and SetDeleteOnClose
 * change an already open handle. Win32Path turns layer paths into "\\?\" form, and FinalPathOf
 * with LayerPath turns the system's answer back into forward slashes.
 */
#include "files/WindowsNative.h"

#include "files/WindowsText.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace sveltra::os::native {

IoStatus StatusOfNt(NTSTATUS status)
{
    // The kinds that the Win32 codes run together.
    switch (status) {
    // Only these statuses are told apart here; any other goes through RtlNtStatusToDosError and
    // then StatusOfCode.
    case kStatusSuccess: return {};
    case kStatusNotADirectory: return Failure(ErrorKind::NotFolder, ERROR_DIRECTORY);
    case kStatusFileIsADirectory: return Failure(ErrorKind::IsFolder, kErrorDirectoryNotSupported);
    case kStatusStoppedOnSymlink: return Failure(ErrorKind::IsLink, kErrorStoppedOnSymlink);
    default: return StatusOfCode(static_cast<int>(::RtlNtStatusToDosError(status)));
    }
}

bool IsLinkTag(DWORD tag) { return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT; }

FileKind KindOf(DWORD attributes, DWORD reparseTag)
{
    // The link test comes first because a symbolic link or junction to a folder also carries the
    // directory attribute. A reparse point with any other tag falls through to folder or regular.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(reparseTag)) return FileKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return FileKind::Other;
    return FileKind::Regular;
}

FileTime TimeOf(LARGE_INTEGER ticks)
{
    // FILETIME counts 100 ns ticks since 1601; this is the tick count from then to 1970.
    constexpr std::int64_t kTicksTo1970 = 116444736000000000LL;
    const std::int64_t since1970 = ticks.QuadPart - kTicksTo1970;
    std::int64_t seconds = since1970 / 10000000;
    std::int64_t rest = since1970 % 10000000;
    // Division truncates toward zero, so times before 1970 are floored. For example, one tick
    // before 1970 gives since1970 = -1, so seconds -1 and 999999900 ns, never a negative
    // nanosecond part.
    if (rest < 0) {
        rest += 10000000;
        --seconds;
    }
    return {seconds, static_cast<std::int32_t>(rest * 100)};
}

std::wstring NtName(const std::string& name)
{
    // Only separators are touched: "a/b/" becomes "a\b", a lone "\" stays, and "." or ".." pass
    // through unchanged.
    std::wstring wide = WideFromUtf8(name);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    while (wide.size() > 1 && wide.back() == L'\\') wide.pop_back();
    return wide;
}

namespace {

std::wstring CurrentFolder()
{
    std::wstring folder(MAX_PATH, L'\0');
    for (;;) {
        // On success the call returns the length without the null; when the buffer is short it
        // returns the size needed, so the loop grows and asks again. A failure returns 0 and
        // leaves the result empty.
        const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
        if (got < folder.size()) {
            folder.resize(got);
            return folder;
        }
        folder.resize(got);
    }
}

} // namespace

// A whole path as the Win32 calls take it past MAX_PATH: absolute, "\"
// between names, "." and ".." taken out (GetFullPathNameW stops at MAX_PATH
// on some systems), behind "\\?\". A bare drive ("C:") is its root here, as
// a folder cut from a file's path means it, not the drive's current folder.
std::wstring Win32Path(const std::string& path)
{
    std::wstring wide = WideFromUtf8(path);
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    // Paths already in device or "\\?\" form pass through as given.
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\")) return wide;
    const auto driveLetter = [](wchar_t c) { return (c | 0x20) >= L'a' && (c | 0x20) <= L'z'; };
    if (wide.size() == 2 && wide[1] == L':' && driveLetter(wide[0])) wide += L'\\';
    std::wstring full;
    std::size_t rootEnd = 0; // "C:" or "\\server\share"
    // rootEnd is where the names begin; the root before it is kept verbatim.
    if (wide.size() >= 3 && driveLetter(wide[0]) && wide[1] == L':' && wide[2] == L'\\') {
        full = wide;
        rootEnd = 2;
    } else if (wide.starts_with(L"\\\\")) {
        full = wide;
        // For "\\srv\share\x" the first find from 2 gives 5 and the second gives 11, so the root
        // is "\\srv\share".
        rootEnd = full.find(L'\\', full.find(L'\\', 2) + 1);
        if (rootEnd == std::wstring::npos) rootEnd = full.size();
    } else if (wide.size() >= 2 && wide[1] == L':') {
        // Relative to a drive's current folder: only the system knows it.
        std::wstring resolved(32768, L'\0');
        const DWORD got = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(resolved.size()), resolved.data(), nullptr);
        // A failure, or an answer too long for the buffer, returns the input unprefixed.
        resolved.resize(got < resolved.size() ? got : 0);
        return resolved.empty() ? wide : L"\\\\?\\" + resolved;
    } else {
        const std::wstring current = CurrentFolder();
        // A rooted path ("\x") takes the first two characters of the current folder as its drive.
        full = wide.starts_with(L"\\") ? current.substr(0, 2) + wide : current + L"\\" + wide;
        if (full.starts_with(L"\\\\")) {
            rootEnd = full.find(L'\\', full.find(L'\\', 2) + 1);
            if (rootEnd == std::wstring::npos) rootEnd = full.size();
        } else {
            rootEnd = 2;
        }
    }
    std::vector<std::wstring> names;
    // at always points at a backslash or the end. ".." drops the last name but never the root:
    // "C:\a\..\..\b" leaves only "b" and gives "\\?\C:\b".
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
    // The root alone keeps its backslash, as in "\\?\C:\".
    if (names.empty()) result += L'\\';
    if (result.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + result.substr(2);
    return L"\\\\?\\" + result;
}

std::string LayerPath(std::wstring wide)
{
    // This undoes Win32Path's prefixes, "\\?\UNC\" back to "\\".
    if (wide.starts_with(L"\\\\?\\UNC\\")) wide = L"\\\\" + wide.substr(8);
    else if (wide.starts_with(L"\\\\?\\")) wide = wide.substr(4);
    std::replace(wide.begin(), wide.end(), L'\\', L'/');
    return Utf8FromWide(wide);
}

Result<Handle> OpenPath(const std::string& path, ACCESS_MASK access, DWORD flags)
{
    HANDLE handle = ::CreateFileW(Win32Path(path).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                  flags | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    return Handle(Native(handle));
}

// The path Windows knows the open file or folder by, in the layer's form;
// empty when it cannot say. The buffer is the longest path there is: some
// systems answer a short one with a failure instead of the size needed.
std::string FinalPathOf(HANDLE handle)
{
    std::wstring path(32768, L'\0');
    // With flags 0 the answer is the normalized path with a drive letter. A result as large as the
    // buffer is treated as too short.
    const DWORD got = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (got == 0 || got >= path.size()) return {};
    path.resize(got);
    return LayerPath(path);
}

namespace {

std::string FolderPathOf(HandleRef folder) { return FinalPathOf(H(folder)); }

} // namespace

bool NamedIn(HANDLE file, HandleRef folder, const std::wstring& name)
{
    const std::string filePath = FinalPathOf(file);
    std::string expected = FolderPathOf(folder);
    // When either path cannot be had, the check passes, so the caller goes on.
    if (filePath.empty() || expected.empty()) return true;
    if (!expected.ends_with('/')) expected += '/';
    expected += Utf8FromWide(name);
    return NameKey(filePath) == NameKey(expected);
}

bool IsWholePath(std::string_view path)
{
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    // "C:x" counts as relative, because it has no separator after the colon.
    return (!path.empty() && separator(path[0])) ||
           (path.size() >= 3 && path[1] == ':' && separator(path[2]) && (path[0] | 0x20) >= 'a' &&
            (path[0] | 0x20) <= 'z');
}

std::optional<std::wstring> NativeRelative(const std::string& relative)
{
    // Any ".." piece sends the caller to the whole-path route. Empty and "." pieces are dropped,
    // so "a//./b/" becomes "a\b", and "" or "." becomes the empty name, which opens the folder
    // itself.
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

std::string PathBelow(HandleRef folder, const std::string& relative)
{
    // An empty result means the folder's own path is unknown, and the callers fail on it.
    if (IsWholePath(relative)) return relative;
    const std::string base = FolderPathOf(folder);
    return base.empty() ? std::string() : base + "/" + relative;
}

Opened OpenRelative(HandleRef folder, const std::wstring& name, ACCESS_MASK access, ULONG attributes,
                    ULONG disposition, ULONG options)
{
    UNICODE_STRING object{};
    object.Buffer = const_cast<PWSTR>(name.c_str());
    // The UNICODE_STRING length is in bytes and held in a USHORT, so it is capped at the largest
    // even value that fits.
    object.Length = static_cast<USHORT>(std::min<std::size_t>(name.size() * sizeof(wchar_t), 0xFFFE));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES where{};
    where.Length = sizeof where;
    where.RootDirectory = H(folder);
    where.ObjectName = &object;
    where.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    // The synchronous-I/O option requires SYNCHRONIZE access, so it is always added.
    const NTSTATUS status = ::NtCreateFile(&handle, access | SYNCHRONIZE, &where, &io, nullptr, attributes, kShareAll,
                                           disposition, options | kFileSynchronousIoNonalert, nullptr, 0);
    Opened opened;
    opened.status = status;
    // On failure the handle stays empty; callers check status first.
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
    // A failed query counts as not a link.
    return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsLinkTag(tag.ReparseTag);
}

NTSTATUS SetRename(HANDLE file, HandleRef folder, const std::wstring& to, bool replace, bool posix)
{
    // FILE_RENAME_INFORMATION and its Ex form share one layout: a BOOLEAN
    // or a ULONG of flags, padded to the root folder's handle.
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    // The size includes the terminating null. The buffer is counted in 8-byte words so that the
    // handle field is aligned, and the +1 rounds up past size.
    const std::size_t size = offsetof(FILE_RENAME_INFORMATION, FileName) + nameBytes + sizeof(wchar_t);
    auto buffer = std::make_unique<std::uint64_t[]>(size / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.get());
    if (posix) {
        const ULONG flags = kRenamePosixSemantics | (replace ? kRenameReplaceIfExists : 0);
        // The flags ULONG overwrites the bytes where ReplaceIfExists lies in the plain layout.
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
    // FALSE clears an earlier mark; NameUnnamedFile relies on this before renaming.
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

std::wstring RandomName(std::wstring_view prefix)
{
    // One generator per thread, seeded once, so threads share no state.
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring name(prefix);
    name += std::to_wstring(::GetCurrentProcessId());
    name += L'-';
    // The size minus one leaves out the array's terminating null, giving 36 characters. A result
    // looks like the prefix, the process id, "-" and then six of these characters, for example
    // ".x-1234-k3f9aq".
    for (int i = 0; i < 6; ++i) name += kChars[rng() % (std::size(kChars) - 1)];
    return name;
}

} // namespace sveltra::os::native
