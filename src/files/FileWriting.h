#pragma once
// Small pieces that the save (Replacement.h) and the rewrite journal
// (RewriteJournal.h) share: whole writes, copies between files, fresh names.

#include <string>
#include <string_view>

#include <sys/types.h>

namespace sveltra {

inline constexpr std::string_view kTempMarker = ".sveltra-tmp-";
inline constexpr std::string_view kJournalMarker = "sveltra-backup-";

// Writes all of `bytes` at `offset`; raises EWriteError.
void WriteAll(int fd, std::string_view bytes, off_t offset);

// Copies `size` bytes from the start of `from` to the start of `to`; false
// when that fails.
bool CopyBytes(int from, int to, off_t size);

// Six random letters and digits.
std::string RandomSuffix();

// ".NAME<marker>" with the name cut so that the whole, with what follows
// the marker, stays within the 255-byte limit of a name.
std::string HiddenPrefix(const std::string& name, std::string_view marker);

// Creates a new file under a fresh name made from `prefix`; -1 with errno
// set when that fails. `name` receives the name.
int CreateUnique(int folderFd, const std::string& prefix, mode_t mode, std::string& name, int access);

// The prefix of a named temporary file of this process for `name`.
std::string TemporaryPrefix(const std::string& name);

// Removes `name` in the folder when it is a temporary file of a save whose
// process is gone: a regular file of ours (any, for root) named by the
// temporary pattern. True when it went.
bool RemoveIfStaleTemporary(int folderFd, const char* name);

} // namespace sveltra
