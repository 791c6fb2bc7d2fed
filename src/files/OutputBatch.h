#pragma once
// Writing results to new names in another folder tree (the command line's
// --output) with the guarantees of a save: a result is written to a
// temporary file in its folder (TempFile.h), the temporary files of a group
// are flushed together as a batch of saves flushes them (os::FlushTogether),
// then each takes its name (replacing whatever the name held, a
// symbolic link included, never writing through it), then each folder is
// flushed once. A run killed at any moment leaves each output file whole,
// old or new. Every file written is told of, as written or failed: a failed
// flush of its own, of the group's folder or of a folder created for the
// group fails it with "Stream write error" (unless the file system cannot
// flush that at all: NotSupported, Flushes.h), even though its name may be given.
// It all runs on the caller's thread.

#include "files/BatchCalls.h"
#include "files/BatchLimits.h"
#include "files/PinnedFile.h"
#include "files/TempFile.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

namespace sveltra {

class OutputBatch {
public:
    using Limits = BatchLimits;
    // Told, in the order the files were given, how each ended.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void Written(const std::string& path, std::uint64_t size) = 0;
        virtual void Failed(const std::string& path, std::exception_ptr error) = 0;
    };
    // The file a result is made from: its name must never be replaced.
    using Source = os::FileId;

    explicit OutputBatch(Listener& listener);
    OutputBatch(Listener& listener, Limits limits, BatchCalls calls = {});
    // Whatever was not finished is dropped: no output name changes for it.
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;

    // Writes `bytes` as `name` in `folder` (`path` names it in messages) with
    // permission bits `permissions` (less the umask). Raises EFCreateError or
    // EWriteError for this file; the pending files stay pending.
    void Write(const FolderRef& folder, const std::string& name, const std::string& path, std::string_view bytes,
               std::uint32_t permissions, Source source);
    // A folder whose entries are flushed with the next group (one that got
    // a new sub-folder).
    void FlushWithGroup(FolderRef folder) { extraFolders_.push_back(std::move(folder)); }
    // Flushes the pending files, gives them their names, flushes their
    // folders and tells the listener (each file once, even when it raises).
    void Commit();

private:
    struct Pending {
        FolderRef folder;
        std::string name, path;
        std::optional<TempFile> temp;
        std::uint64_t size = 0;
        Source source;
    };
    static void PutInPlace(Pending& pending);
    // Flushes, names and flushes again; an error per file, null for a file written.
    void PutGroupInPlace(std::vector<Pending>& group, std::vector<std::exception_ptr>& errors);

    Listener& listener_;
    Limits limits_;
    BatchCalls calls_;
    std::vector<Pending> pending_;
    std::size_t pendingBytes_ = 0;
    std::vector<FolderRef> extraFolders_;
};

} // namespace sveltra
