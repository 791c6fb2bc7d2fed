// SystemFiles.h on Windows, continued: what a new file is given of the old
// one, whole paths, the process, the standard streams.

#include "files/SystemFiles.h"
#include "files/WindowsNative.h"
#include "files/WindowsText.h"

#include <algorithm>
#include <memory>

#include <io.h>
#include <windows.h>
#include <aclapi.h>

namespace sveltra::os {

using namespace native;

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

namespace {

bool IsDriveLetter(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

} // namespace

bool StartsElsewhere(std::string_view path)
{
    return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':');
}

std::string PathAsGiven(const std::string& path)
{
    const bool driveRelative = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':' &&
                               (path.size() == 2 || !IsSeparator(path[2]));
    if (!driveRelative) return path;
    // Each drive's current folder lives in the process's environment
    // ("=C:"); the system reads it as for any other program.
    const std::wstring wide = WideFromUtf8(path);
    std::wstring whole(32768, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
    if (got == 0 || got >= whole.size()) return path;
    whole.resize(got);
    return LayerPath(whole);
}

std::string NameKey(std::string_view name) { return Utf8FromWide(UpperCaseName(WideFromUtf8(name))); }

// ---- The process ----

Result<std::string> CurrentFolder()
{
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) return LastError();
    std::wstring folder(needed, L'\0');
    const DWORD got = ::GetCurrentDirectoryW(needed, folder.data());
    if (got == 0 || got >= needed) return LastError();
    folder.resize(got);
    // "C:\" keeps its separator; any other folder has none at its end.
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    return LayerPath(folder);
}

IoStatus ChangeFolder(const std::string& path)
{
    if (!::SetCurrentDirectoryW(Win32Path(path).c_str())) return LastError();
    return IoStatus::Ok();
}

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

bool WriteToConsole(std::FILE* stream, std::string_view text)
{
    const std::optional<HandleRef> handle = HandleOfStream(stream);
    DWORD mode = 0;
    if (!handle || !::GetConsoleMode(H(*handle), &mode)) return false;
    std::fflush(stream); // what the C library holds goes first
    const std::wstring wide = WideFromUtf8(text);
    for (std::size_t at = 0; at < wide.size();) {
        DWORD written = 0;
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1u << 20));
        if (!::WriteConsoleW(H(*handle), wide.data() + at, asked, &written, nullptr) || written == 0) break;
        at += written;
    }
    return true;
}

} // namespace sveltra::os
