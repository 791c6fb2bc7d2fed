// What flushing a group of new files costs on Windows, by each way that
// keeps the group flush's promise (every file's bytes and size on the disk,
// the device's own cache included) and by none, for the floor:
//   per-file       one FlushFileBuffers per file, what the group flush does
//   no-sync+one    NtFlushBuffersFileEx(FLUSH_FLAGS_NO_SYNC) per file, then
//                  one FlushFileBuffers: the device's cache flushed once
//   write-through  handles opened FILE_FLAG_WRITE_THROUGH, no flush call
//   volume         one FlushFileBuffers of the volume (administrators only)
//   none           no flush at all
// Each way writes FILES new files of BYTES bytes in a folder of its own
// below FOLDER, as a save's group does (all written, then all flushed),
// closes them and flushes the folder. The best of ROUNDS rounds is printed.
//   flush_cost.exe [FOLDER [FILES [BYTES [ROUNDS]]]]
// FOLDER is the temporary folder unless given: give one on the disk to
// measure (a laptop's SSD, an HDD, a USB stick).

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using FlushEx = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PIO_STATUS_BLOCK);
constexpr ULONG kFlushNoSync = 0x2; // FLUSH_FLAGS_NO_SYNC (Windows 10 1709 and later, NTFS)

enum class Way { PerFile, NoSyncThenOne, WriteThrough, Volume, None };

struct Timing {
    double totalMs = 0; // create, write, flush, close, folder flush
    double flushMs = 0; // the flush step alone
};

double Milliseconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "flush_cost: %s failed: error %lu\n", what, ::GetLastError());
    std::exit(1);
}

// "\\.\C:" for a folder on C:, to open the volume itself.
std::wstring VolumeOf(const std::wstring& folder)
{
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(folder.c_str(), root, MAX_PATH)) Fail("GetVolumePathNameW");
    std::wstring volume = L"\\\\.\\" + std::wstring(root);
    while (!volume.empty() && volume.back() == L'\\') volume.pop_back();
    return volume;
}

// One group; false when the way cannot be taken here (no such call, not an administrator).
bool RunGroup(Way way, const std::wstring& folder, int files, const std::string& bytes, FlushEx flushEx, Timing& timing)
{
    HANDLE volume = INVALID_HANDLE_VALUE;
    if (way == Way::Volume) {
        volume = ::CreateFileW(VolumeOf(folder).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (volume == INVALID_HANDLE_VALUE) return false;
    }
    if (way == Way::NoSyncThenOne && flushEx == nullptr) return false;
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) Fail("CreateDirectoryW");

    const auto start = std::chrono::steady_clock::now();
    std::vector<HANDLE> handles;
    handles.reserve(files);
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (way == Way::WriteThrough ? FILE_FLAG_WRITE_THROUGH : 0);
    for (int i = 0; i < files; ++i) {
        const std::wstring name = folder + L"\\page-" + std::to_wstring(i) + L".htm";
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, flags, nullptr);
        if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW");
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            written != bytes.size())
            Fail("WriteFile");
        handles.push_back(file);
    }

    const auto flushStart = std::chrono::steady_clock::now();
    switch (way) {
    case Way::PerFile:
        for (HANDLE file : handles)
            if (!::FlushFileBuffers(file)) Fail("FlushFileBuffers");
        break;
    case Way::NoSyncThenOne:
        for (std::size_t i = 0; i + 1 < handles.size(); ++i) {
            IO_STATUS_BLOCK io{};
            if (flushEx(handles[i], kFlushNoSync, nullptr, 0, &io) < 0) Fail("NtFlushBuffersFileEx");
        }
        if (!handles.empty() && !::FlushFileBuffers(handles.back())) Fail("FlushFileBuffers");
        break;
    case Way::Volume:
        if (!::FlushFileBuffers(volume)) Fail("FlushFileBuffers of the volume");
        break;
    case Way::WriteThrough:
    case Way::None: break;
    }
    timing.flushMs = Milliseconds(flushStart);

    for (HANDLE file : handles) {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file, &size) || size.QuadPart != static_cast<LONGLONG>(bytes.size())) Fail("the size check");
        ::CloseHandle(file);
    }
    HANDLE entries = ::CreateFileW(folder.c_str(), FILE_ADD_FILE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entries == INVALID_HANDLE_VALUE) Fail("opening the folder");
    if (way != Way::None && !::FlushFileBuffers(entries)) Fail("FlushFileBuffers of the folder");
    ::CloseHandle(entries);
    timing.totalMs = Milliseconds(start);
    if (volume != INVALID_HANDLE_VALUE) ::CloseHandle(volume);

    for (int i = 0; i < files; ++i) ::DeleteFileW((folder + L"\\page-" + std::to_wstring(i) + L".htm").c_str());
    ::RemoveDirectoryW(folder.c_str());
    return true;
}

} // namespace

int main()
{
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring base = count > 1 ? args[1] : L"";
    if (base.empty()) {
        wchar_t temp[MAX_PATH + 1] = {};
        base.assign(temp, ::GetTempPathW(MAX_PATH, temp));
    }
    while (base.size() > 3 && (base.back() == L'\\' || base.back() == L'/')) base.pop_back();
    const int files = count > 2 ? std::max(1, _wtoi(args[2])) : 2000;
    const int size = count > 3 ? std::max(1, _wtoi(args[3])) : 4096;
    const int rounds = count > 4 ? std::max(1, _wtoi(args[4])) : 3;
    ::LocalFree(args);

    const auto flushEx = reinterpret_cast<FlushEx>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtFlushBuffersFileEx")));
    const std::string bytes(static_cast<std::size_t>(size), 'x');
    const struct {
        Way way;
        const char* name;
    } ways[] = {{Way::PerFile, "per-file"},
                {Way::NoSyncThenOne, "no-sync+one"},
                {Way::WriteThrough, "write-through"},
                {Way::Volume, "volume"},
                {Way::None, "none"}};

    std::printf("%d files of %d bytes below %ls, best of %d rounds\n", files, size, base.c_str(), rounds);
    std::printf("%-14s %12s %12s %14s\n", "way", "group ms", "flush ms", "ms per file");
    for (const auto& [way, name] : ways) {
        Timing best{1e300, 1e300};
        bool taken = true;
        for (int round = 0; round < rounds && taken; ++round) {
            const std::wstring folder = base + L"\\flush-cost-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(round) + L"-" + std::to_wstring(static_cast<int>(way));
            Timing timing;
            taken = RunGroup(way, folder, files, bytes, flushEx, timing);
            if (taken && timing.totalMs < best.totalMs) best = timing;
        }
        if (!taken) {
            std::printf("%-14s %12s\n", name, way == Way::Volume ? "(needs an administrator)" : "(not on this system)");
            continue;
        }
        std::printf("%-14s %12.1f %12.1f %14.3f\n", name, best.totalMs, best.flushMs, best.totalMs / files);
    }
    return 0;
}
