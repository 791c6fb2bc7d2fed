#pragma once
// The names the save gives its own files beside the user's: hidden, made
// from the file's name so that a user sees what they belong to, with a
// random tail so that two runs never meet.

#include "files/SystemFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

inline constexpr std::string_view kTempMarker = ".sveltra-tmp-";
inline constexpr std::string_view kJournalMarker = "sveltra-backup-";

// ".NAME<marker>", the name cut so that the whole, with what follows the
// marker, stays within the 255-byte limit of a name.
std::string HiddenPrefix(std::string_view name, std::string_view marker);

// ".NAME.sveltra-tmp-PID-": a temporary file of this process for `name`.
std::string TemporaryPrefix(std::string_view name);

// The process id in a temporary name of ours (".NAME.sveltra-tmp-PID-XXXXXX",
// exactly six characters after the last dash), or nothing when `name` is not
// one.
std::optional<std::uint64_t> TemporaryNameProcess(std::string_view name);

// An old file that a replacement moved aside (os::Rename on a system without
// POSIX renames): `.NAME.sveltra-old-PID-XXXXXX`, or `.sveltra-cut-` when
// NAME was cut to fit. `name` is NAME as the aside name holds it.
inline constexpr std::string_view kAsideMarker = ".sveltra-old-";
inline constexpr std::string_view kCutAsideMarker = ".sveltra-cut-";
struct AsideName {
    std::string name;
    std::uint64_t pid = 0;
    bool cut = false;
};
std::optional<AsideName> ParseAsideName(std::string_view name);

// Six random letters and digits.
std::string RandomSuffix();

// Creates a new file in `folder` under a fresh name `prefix` + RandomSuffix()
// (never through a link), with `permissions` less the umask. `name` receives
// the name. Gives up after many taken names.
os::Result<os::Handle> CreateUniquelyNamed(os::HandleRef folder, const std::string& prefix, std::uint32_t permissions,
                                           os::Access access, std::string& name);

// Removes `name` in `folder` when it is a temporary file of a save whose
// process is gone: a regular file of the caller's own (any, for the
// administrator) named by the temporary pattern. True when it went.
bool RemoveIfStaleTemporary(os::HandleRef folder, const std::string& name);

} // namespace sveltra
