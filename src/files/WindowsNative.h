#pragma once
// What the files of the Windows side of SystemFiles.h share: the native
// calls relative to an open folder, statuses of NTSTATUS codes, whole paths
// behind "\\?\". Only Windows*.cpp include it.

#include "files/SystemFiles.h"

#include <optional>
#include <string>
#include <string_view>

#include <windows.h>
#include <winternl.h>

namespace sveltra::os::native {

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

inline HANDLE H(HandleRef handle) { return reinterpret_cast<HANDLE>(handle.native()); }
inline NativeHandle Native(HANDLE handle) { return reinterpret_cast<NativeHandle>(handle); }

inline IoStatus Failure(ErrorKind kind, DWORD code) { return {kind, static_cast<int>(code)}; }
inline IoStatus LastError() { return StatusOfCode(static_cast<int>(::GetLastError())); }

// The kind of an NTSTATUS, with the Win32 code for its message.
IoStatus StatusOfNt(NTSTATUS status);

// Links as a POSIX system knows them: symbolic links and junctions. Other
// reparse points (cloud placeholders, deduplicated files) are the files
// they stand for.
bool IsLinkTag(DWORD tag);
FileKind KindOf(DWORD attributes, DWORD reparseTag);
// 100-nanosecond ticks since 1601 as seconds and nanoseconds since 1970.
FileTime TimeOf(LARGE_INTEGER ticks);

// One name, or names joined by "/" or "\\", as the native calls take it.
std::wstring NtName(const std::string& name);
// A whole path as the Win32 calls take it past MAX_PATH (see the .cpp).
std::wstring Win32Path(const std::string& path);
// The file layer's form of a path Windows gives back: no "\\?\", "/" between names.
std::string LayerPath(std::wstring wide);
// Opens a whole path through CreateFileW, folders included.
Result<Handle> OpenPath(const std::string& path, ACCESS_MASK access, DWORD flags);
// The path Windows knows an open file or folder by; empty when it cannot say.
std::string FinalPathOf(HANDLE handle);
// False when the open `file` is known to be no file named `name` in
// `folder`: the system names it elsewhere (under wine, a Unix symbolic link
// opens as the file it points at, wherever that lies). True when it is, or
// when the system cannot name them.
bool NamedIn(HANDLE file, HandleRef folder, const std::wstring& name);
// A whole path: from a root ("/", "\\", "\\\\server") or a drive's root
// ("C:/"). A name such as "C:" alone is no path here: one name met beneath
// a folder must not lead out of it.
bool IsWholePath(std::string_view path);
// `relative` as the native calls take it below a folder: "\\" between
// names, "." left out ("" is the folder itself). Nothing when it climbs
// with ".." or is a whole path: those go through the folder's path.
std::optional<std::wstring> NativeRelative(const std::string& relative);
// A whole path, or `relative` after the path of `folder`; empty when the
// folder's path cannot be had.
std::string PathBelow(HandleRef folder, const std::string& relative);

struct Opened {
    NTSTATUS status = kStatusSuccess;
    Handle handle;
};
// NtCreateFile of `name` below `folder`: the name is looked up from the
// open folder, never through a path resolved again. Every sharing is
// allowed, deletion included, so that a rename over the file stays possible.
Opened OpenRelative(HandleRef folder, const std::wstring& name, ACCESS_MASK access, ULONG attributes,
                    ULONG disposition, ULONG options);
Result<Handle> ResultOf(Opened opened);
bool IsLinkHandle(HANDLE handle);

// FileRenameInformation (or its Ex form with POSIX semantics) of `file` to
// `to` in `folder`.
NTSTATUS SetRename(HANDLE file, HandleRef folder, const std::wstring& to, bool replace, bool posix);
bool SetDeleteOnClose(HANDLE file, bool remove);
// `prefix`, this process's id, "-" and six random letters or digits.
std::wstring RandomName(std::wstring_view prefix);

} // namespace sveltra::os::native
