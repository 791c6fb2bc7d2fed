/*
 * Helpers for writing files beside the one being saved: a pwrite loop that writes every byte, a
 * copy that falls back from copy_file_range to reads and writes, and fresh hidden names made of a
 * prefix plus six random characters. Temporary names carry the marker and this process's ID, which
 * is what RemoveIfStaleTemporary checks to recognise files left by a process that no longer
 * exists.
 */
#include "FileWriting.h"

#include "PlatformErrors.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sveltra {

void WriteAll(int fd, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw EWriteError();
        }
        // A write of zero bytes would otherwise loop forever, so it counts as a failure.
        if (written == 0) throw EWriteError();
        bytes.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
}

bool CopyBytes(int from, int to, off_t size)
{
    off_t in = 0, out = 0;
    while (in < size) {
        // copy_file_range advances in and out itself, so a partial copy simply loops, and the
        // fallback below resumes from those offsets.
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        // Zero before size is reached means the source ended early, so fewer than size bytes exist
        // to copy.
        if (n == 0) return false;
        // Not offered between these file systems: by hand.
        char buffer[1 << 16];
        while (in < size) {
            const ssize_t got = ::pread(from, buffer, std::min<off_t>(sizeof buffer, size - in), in);
            if (got <= 0) return false;
            try {
                WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)), out);
            } catch (const EWriteError&) {
                return false;
            }
            in += got;
            out += got;
        }
    }
    return true;
}

std::string RandomSuffix()
{
    // One generator per thread, seeded once, so threads share no state.
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kChars[rng() % (sizeof kChars - 1)];
    return suffix;
}

std::string HiddenPrefix(const std::string& name, std::string_view marker)
{
    std::string prefix;
    prefix.reserve(1 + 170 + marker.size());
    prefix += '.';
    // At most 170 bytes of the name are kept; "page.htm" with kTempMarker gives
    // ".page.htm.sveltra-tmp-".
    prefix.append(name, 0, 170);
    prefix.append(marker);
    return prefix;
}

int CreateUnique(int folderFd, const std::string& prefix, mode_t mode, std::string& name, int access)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + RandomSuffix();
        const int fd = ::openat(folderFd, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name collision tries again; success or any other error returns at once, and after
        // 100 collisions -1 comes back with errno EEXIST.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

std::string TemporaryPrefix(const std::string& name)
{
    static const std::string pid = std::to_string(::getpid());
    // Built piece by piece: GCC 12 at -O3 warns falsely about the one-line sum.
    std::string prefix = HiddenPrefix(name, kTempMarker);
    prefix += pid;
    prefix += '-';
    return prefix;
}

bool RemoveIfStaleTemporary(int folderFd, const char* entry)
{
    const std::string_view name = entry;
    const std::size_t marker = name.rfind(kTempMarker);
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos) return false;
    // PID "-" six characters, nothing else after the marker.
    const std::string_view rest = name.substr(marker + kTempMarker.size());
    const std::size_t dash = rest.find('-');
    // For ".a.htm.sveltra-tmp-1234-ab12cd", rest is "1234-ab12cd": the dash is at 4, the size is
    // 11 = 4 + 7, and only digits come before the dash, so it passes.
    if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7 ||
        !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    // Only ESRCH proves the process gone; a live process, or EPERM for another user's, keeps the
    // file.
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) return false;
    static const uid_t me = ::geteuid();
    struct stat info {};
    if (::fstatat(folderFd, entry, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        (me != 0 && info.st_uid != me))
        return false;
    return ::unlinkat(folderFd, entry, 0) == 0;
}

} // namespace sveltra
