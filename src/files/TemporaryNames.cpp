/*
 * Builds and recognises the hidden names of temporary and moved-aside files: a dot, the file's
 * name cut to 170 bytes, a marker, the process id, a dash and six random characters.
 * TemporaryPrefix and RandomSuffix make the name that CreateUniquelyNamed retries until it is
 * free. TemporaryNameProcess and ParseAsideName read the id back through ProcessOfTail, and
 * RemoveIfStaleTemporary uses it to remove files of processes that are gone.
 */
#include "files/TemporaryNames.h"

#include <algorithm>
#include <random>

namespace sveltra {
namespace {

constexpr int kAttempts = 100;

} // namespace

std::string HiddenPrefix(std::string_view name, std::string_view marker)
{
    // Built piece by piece: GCC 12 at -O3 warns falsely about the one-line sum.
    std::string prefix;
    // 170: room for a journal's device and inode numbers after the marker.
    prefix.reserve(1 + 170 + marker.size());
    prefix += '.';
    // A name shorter than 170 bytes is taken whole.
    prefix.append(name.substr(0, 170));
    prefix.append(marker);
    return prefix;
}

std::string TemporaryPrefix(std::string_view name)
{
    std::string prefix = HiddenPrefix(name, kTempMarker);
    prefix += std::to_string(os::ProcessId());
    prefix += '-';
    return prefix;
}

namespace {

// "PID-XXXXXX", all of `rest`: the process id.
std::optional<std::uint64_t> ProcessOfTail(std::string_view rest)
{
    const std::size_t dash = rest.find('-');
    // Example: "1234-ab12cd" has the dash at 4 and size 11 = 4 + 7, giving pid 1234. At most 19
    // digits keeps the sum below 2^64.
    if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7 || dash > 19 ||
        !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t pid = 0;
    for (const char c : rest.substr(0, dash)) pid = pid * 10 + static_cast<std::uint64_t>(c - '0');
    return pid;
}

} // namespace

std::optional<std::uint64_t> TemporaryNameProcess(std::string_view name)
{
    const std::size_t marker = name.rfind(kTempMarker);
    // rfind takes the last marker, so a NAME that itself contains the marker still parses by its
    // tail.
    if (name.empty() || name.front() != '.' || marker == std::string_view::npos) return std::nullopt;
    // PID "-" six characters, nothing else after the marker.
    return ProcessOfTail(name.substr(marker + kTempMarker.size()));
}

std::optional<AsideName> ParseAsideName(std::string_view name)
{
    for (const std::string_view marker : {kAsideMarker, kCutAsideMarker}) {
        const std::size_t at = name.rfind(marker);
        // at >= 2 keeps at least one byte of NAME between the leading dot and the marker;
        // ".f.sveltra-old-77-abcdef" gives name "f" and pid 77.
        if (name.size() < 2 || name.front() != '.' || at == std::string_view::npos || at < 2) continue;
        const std::optional<std::uint64_t> pid = ProcessOfTail(name.substr(at + marker.size()));
        if (!pid) continue;
        return AsideName{std::string(name.substr(1, at - 1)), *pid, marker == kCutAsideMarker};
    }
    return std::nullopt;
}

std::string RandomSuffix()
{
    // One engine per thread, seeded once, so threads share no generator state.
    static thread_local std::mt19937 rng(std::random_device{}());
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'x');
    // sizeof counts the terminating NUL, hence the - 1: 36 characters.
    for (char& c : suffix) c = kChars[rng() % (sizeof kChars - 1)];
    return suffix;
}

os::Result<os::Handle> CreateUniquelyNamed(os::HandleRef folder, const std::string& prefix, std::uint32_t permissions,
                                           os::Access access, std::string& name)
{
    os::IoStatus last = os::StatusOfKind(os::ErrorKind::Exists);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = prefix + RandomSuffix();
        os::Result<os::Handle> created = os::CreateFileIn(folder, name, permissions, access);
        // Only a taken name is retried; any other failure returns at once with name cleared.
        if (created || created.kind() != os::ErrorKind::Exists) {
            if (!created) name.clear();
            return created;
        }
        last = created.status();
    }
    name.clear();
    return last;
}

bool RemoveIfStaleTemporary(os::HandleRef folder, const std::string& name)
{
    const std::optional<std::uint64_t> pid = TemporaryNameProcess(name);
    if (!pid || *pid == 0 || os::ProcessAlive(*pid)) return false;
    // static: asked once per process.
    static const std::uint32_t me = os::EffectiveUser();
    const os::Result<os::FileInfo> info = os::StatIn(folder, name, os::Follow::No);
    if (!info || !info->IsRegular() || (!os::IsAdministrator() && info->owner != me)) return false;
    return os::Remove(folder, name).ok();
}

} // namespace sveltra
