#pragma once
// How a pinned file gets its new content without ever being left half written
// and without losing what makes it that file.
//
// The usual way is a replacement: the new bytes go to a temporary file
// (TempFile.h) in the same folder, which gets the old file's owner, group, mode,
// ACLs and extended attributes as they are at save time (taken again just
// before the rename when they changed meanwhile), is flushed, and then takes
// the name (only while the name still holds the bytes that were loaded; see
// PutInPlace for what is compared when). A run killed at any
// moment leaves the old file or the new one (TempFile.h says what it can
// leave beside them).
//
// Where a replacement would change the file's identity (more than one hard
// link, an owner or attribute the process cannot give, a folder it cannot
// write while the file itself is writable), the file is rewritten in place
// instead (InPlaceRewrite.h).

#include "files/InPlaceRewrite.h"
#include "files/PieceSink.h"
#include "files/PinnedFile.h"
#include "files/TempFile.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace sveltra {

class PreparedReplacement {
public:
    // Checks that the file may be written (EFCreateError for a file without
    // any write permission bit, even for root, or one the process may not
    // write) and writes `bytes` to a temporary file with the file's identity
    // (EWriteError when that fails, disk full and file-size limit included;
    // nothing is left behind). Not flushed yet. When only an in-place rewrite
    // keeps the identity, nothing is written and InPlace() is true.
    PreparedReplacement(const PinnedFile& file, std::string_view bytes);
    // The same with the content produced piece by piece; each piece is on its
    // way to disk while the next one is made. Whatever `content` raises
    // leaves nothing behind and is raised again.
    PreparedReplacement(const PinnedFile& file, const ContentSource& content);

    bool InPlace() const { return !temp_; }
    // The temporary file, to be flushed before PutInPlace.
    os::HandleRef TempHandle() const { return temp_->Handle(); }
    // Bytes written to the temporary file.
    std::size_t Size() const { return temp_ ? static_cast<std::size_t>(temp_->Size()) : 0; }

    // Gives the flushed temporary file the name, provided the name still
    // holds the loaded file (else EFChangedError and nothing changes); its
    // metadata is taken again first when it changed since the preparation.
    // Raises EFCreateError when the folder refuses. Does not flush the folder.
    void PutInPlace(const PinnedFile& file);

private:
    // Creates the temporary file with the file's identity; leaves temp_
    // empty when only an in-place rewrite keeps it.
    void Prepare(const PinnedFile& file);

    os::FileInfo given_; // the file's metadata that the temporary file took
    std::optional<TempFile> temp_;
};

// The whole durable save of one file: prepared, flushed, put in place and
// the folder flushed, or rewritten in place.
void SaveFile(PinnedFile& file, std::string_view bytes);

// Flushes a folder's entries to disk. Raises EWriteError when that fails,
// unless the file system cannot flush folders at all (Flushes.h):
// a name just given may then not survive a crash.
void SyncFolder(const OpenFolder& folder);

// Removes temporary files of replacements whose process is gone: only
// regular files of ours whose names have the temporary pattern.
void RemoveStaleTemporaries(const OpenFolder& folder);

} // namespace sveltra
