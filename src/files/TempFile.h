#pragma once
// A file's new content on its way to the file's name: written to a file of
// its own in the same folder, flushed, then renamed over the name, so that
// the name holds the old content or the new one, whole, at every moment.
// The writers of files the user chose (the save in place, the batch of saves,
// the output batch) write through this one type; the journal of a rewrite in
// place, a file of the program's own, has its writer in RewriteJournal.
//
// Where the file system has unnamed files the temporary file has no name
// until just before the rename, so a killed run leaves nothing; elsewhere
// it is `.NAME.sveltra-tmp-PID-XXXXXX` from the start, and a later run in
// that folder removes those of processes that are gone.

#include "files/SystemFiles.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sveltra {

class TempFile {
public:
    // A new, empty file in `folder` for content meant to take the name
    // `forName` there, with `permissions` less the umask; unnamed unless
    // `hints` says the file system has no unnamed files (and learns that
    // here). Writes past the file-size limit fail from now on instead of
    // ending the process. `folder` must stay open while this lives.
    static os::Result<TempFile> Create(os::HandleRef folder, os::FolderHints& hints, const std::string& forName,
                                       std::uint32_t permissions);

    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    // Discards whatever was not put in place.
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Open until the file takes its name or is discarded.
    bool Open() const { return handle_.valid(); }
    bool Unnamed() const { return Open() && name_.empty(); }
    os::HandleRef Handle() const { return handle_; }
    // Bytes written so far.
    std::uint64_t Size() const { return size_; }
    // The temporary name, while the file has one; empty otherwise.
    const std::string& TemporaryName() const { return name_; }

    // Appends `bytes`. Raises EWriteError (a full disk and the file-size
    // limit included); the file is then still to be discarded.
    void Write(std::string_view bytes);
    // The content on disk (a batch flushes many at once instead, through
    // os::FlushTogether on their handles).
    os::IoStatus Flush() { return os::Flush(handle_); }

    // Gives an unnamed file its temporary name now; nothing for a named one.
    os::IoStatus GiveName();
    // Takes `name` in the folder, replacing the file or link it holds (never
    // writing through a link); the file is then closed and no longer this
    // object's. On failure the file stays as it was, to be discarded.
    // `aside`: as for os::Rename.
    os::IoStatus RenameOver(const std::string& name, std::string* aside = nullptr);
    // RenameOver, for a caller that has just seen `name` free: an unnamed
    // file then takes it straight away, without a temporary name.
    os::IoStatus PutAt(const std::string& name, bool nameSeenFree, std::string* aside = nullptr);
    // Removes the temporary name, if any, and closes the file.
    void Discard();

private:
    TempFile(os::HandleRef folder, os::Handle handle, std::string name);

    os::HandleRef folder_;
    os::Handle handle_;
    std::string name_; // set while the file has a name
    std::string forName_;
    std::uint64_t size_ = 0;
};

} // namespace sveltra
