#pragma once
// The one place where the file layer meets the operating system.
//
// Everything above this header (pinned files, replacements, batches, folder
// listings and trees, output folders) is written against these handles and
// functions and knows no system header. Each system has its own
// implementation beside this one (LinuxFiles.cpp, WindowsFiles.cpp with
// WindowsSystem.cpp); CMake picks the one to build. Paths and names are UTF-8 bytes with "/" as
// the separator; an implementation turns them into what its system takes.
//
// A function that can fail returns an IoStatus or a Result<T>: what went
// wrong as a kind the policy decides by (ErrorKind), plus the system's own
// code for the message (ErrorText). Nothing here throws, except std::bad_alloc.
// Names given "in a folder" are one name, never a path, unless said otherwise,
// and are looked up relative to that folder's open handle: no path is
// resolved again. Every handle is opened so that child processes do not
// inherit it.
//
// Threads: every function may be called from any thread; two calls on one
// handle at once are safe where the system's calls are (reads and writes at
// an offset, flushes, Stat), and the caller keeps the handle open meanwhile.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sveltra::os {

// What a failure means to the code above. The implementation maps its
// system's codes onto these for each call (an unnamed temporary file that
// the file system does not offer is NotSupported, whatever code says so).
enum class ErrorKind : unsigned char {
    None,         // no failure
    NotFound,     // no such name, or a folder on the way is missing
    Exists,       // the name is taken (creating without replacing)
    IsLink,       // the name is a symbolic link (or reparse point) and links are refused
    NotFolder,    // a folder was needed and something else holds the name
    IsFolder,     // a file was needed and the name holds a folder
    AccessDenied, // permissions, a read-only file system or attribute
    NotSupported, // this file system or system cannot do it
    NoSpace,      // the disk or a quota is full
    TooLarge,     // past the file-size limit
    ShortRead,    // the file ended before the bytes asked for
    InUse,        // another process holds the lock asked for
    Outside,      // the path would leave the folder it is taken in
    Other,
};

struct IoStatus {
    ErrorKind kind = ErrorKind::None;
    int code = 0; // the system's own code (errno here), for ErrorText

    bool ok() const { return kind == ErrorKind::None; }
    static IoStatus Ok() { return {}; }
};

// The system's text for a failure ("No such file or directory").
std::string ErrorText(const IoStatus& status);
// The status for a system code, as the implementation maps it in general.
IoStatus StatusOfCode(int code);
// A failure of `kind` with the system's usual code for it, for a caller that
// reports something other than what the call said (a link met where a
// folder should be reported as "not a folder").
IoStatus StatusOfKind(ErrorKind kind);

// A value, or the status of the failure that prevented it.
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(IoStatus failure) : status_(failure) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const IoStatus& status() const { return status_; }
    ErrorKind kind() const { return status_.kind; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T take() { return std::move(*value_); }

private:
    std::optional<T> value_;
    IoStatus status_;
};

// The system's handle of an open file or folder, as a number wide enough for
// every system's kind of handle.
using NativeHandle = std::intptr_t;
inline constexpr NativeHandle kNoHandle = -1;

// Owns an open file or folder; closes it when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(NativeHandle native) : native_(native) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : native_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other) {
            Close();
            native_ = other.release();
        }
        return *this;
    }
    ~Handle() { Close(); }

    bool valid() const { return native_ != kNoHandle; }
    NativeHandle native() const { return native_; }
    NativeHandle release() { return std::exchange(native_, kNoHandle); }
    // Closes now, so that a failing close can be reported. Closing the last
    // handle of a replaced file frees it, which may wait on the device.
    IoStatus Close();

private:
    NativeHandle native_ = kNoHandle;
};

// A handle lent for one call or held by someone who keeps its owner alive.
class HandleRef {
public:
    HandleRef(const Handle& handle) : native_(handle.native()) {}
    explicit HandleRef(NativeHandle native) : native_(native) {}
    NativeHandle native() const { return native_; }
    bool valid() const { return native_ != kNoHandle; }

private:
    NativeHandle native_;
};

// Which file a name holds: the same pair means the same file.
struct FileId {
    std::uint64_t device = 0; // the file system (volume)
    std::uint64_t index = 0;  // the file within it
    bool operator==(const FileId&) const = default;
    auto operator<=>(const FileId&) const = default;
};

struct FileTime {
    std::int64_t seconds = 0;
    std::int32_t nanoseconds = 0;
    bool operator==(const FileTime&) const = default;
};

enum class FileKind : unsigned char { Regular, Folder, Link, Other };

struct FileInfo {
    FileKind kind = FileKind::Other;
    FileId id;
    std::uint64_t size = 0;
    std::uint64_t links = 1; // names the file has
    FileTime modified;       // content
    FileTime changed;        // content or metadata (owner, mode, attributes)
    // Permission bits as POSIX writes them (07777 with the set-id bits);
    // where the system has a read-only attribute instead, 0444 or 0666.
    std::uint32_t permissions = 0;
    std::uint32_t owner = 0; // user and group ids where the system has them
    std::uint32_t group = 0;

    bool IsRegular() const { return kind == FileKind::Regular; }
    bool IsFolder() const { return kind == FileKind::Folder; }
    bool IsLink() const { return kind == FileKind::Link; }
    // No write permission bit at all: read-only for everyone, administrators too.
    bool ReadOnly() const { return (permissions & 0222u) == 0; }
};

enum class Follow : bool { No, Yes };

// What a folder's new files get, learnt at the first file created there and
// then known for the rest of the run. Safe to share between threads.
struct FolderHints {
    std::atomic<signed char> inheritsAcl{-1};   // -1 not known yet, else 0 or 1
    std::atomic<bool> noUnnamedFiles{false};   // the file system has no unnamed files
};

// ---- Folders ----

// Opens the folder at `path` (links followed).
Result<Handle> OpenFolder(const std::string& path);
// Opens `relative` below `folder` as a folder: one name or a path of names
// ("a/b"; an absolute path ignores `folder`). With Follow::No a link as the
// last name fails with IsLink (and the system's code for the message).
Result<Handle> OpenFolderIn(HandleRef folder, const std::string& relative, Follow follow);
// Creates the folder `name` in `folder` (permissions 0777 less the umask).
// Exists when the name is taken, whatever by.
IoStatus MakeFolder(HandleRef folder, const std::string& name);
// The same for a path (the parent must exist).
IoStatus MakeFolderAt(const std::string& path);

struct FolderEntry {
    std::string name;
    // What the folder says the entry is (a link is Link, whatever it points
    // at); nothing when it does not say, and StatIn must ask.
    std::optional<FileKind> kind;
    // The file's FileId::index within the folder's file system, as the
    // folder says it; 0 when it does not.
    std::uint64_t index = 0;    // Marked hidden or system by the system (Windows' attributes); a dot
    // name is hidden everywhere, whatever this says.
    bool hidden = false;
};
// Every entry of `folder` but "." and "..", in the folder's own order. The
// folder is read through a handle of its own, so `folder` is not moved and
// may be listed by several callers at once.
Result<std::vector<FolderEntry>> ListFolder(HandleRef folder);

// ---- Files in a folder ----

enum class Access : unsigned char { Read, Write, ReadWrite };

// Opens the existing `name` in `folder`. Never through a link (IsLink, after
// checking that the name is one), never blocking on a FIFO or device; a
// handle that can read also gives the file's attributes, one that can write
// does not truncate.
Result<Handle> OpenFileIn(HandleRef folder, const std::string& name, Access access);
// Creates `name` in `folder` (Exists when taken, a link included), with
// `permissions` less the umask.
Result<Handle> CreateFileIn(HandleRef folder, const std::string& name, std::uint32_t permissions, Access access);
// Creates a file in `folder` that has no name yet, with `permissions` less
// the umask: a killed process leaves nothing. NotSupported where the file
// system has no such files (then FolderHints::noUnnamedFiles).
Result<Handle> CreateUnnamedFile(HandleRef folder, std::uint32_t permissions, Access access = Access::Write);
// Gives an unnamed file (CreateUnnamedFile) the free name `name` in the
// folder it was made in; Exists when the name is taken.
IoStatus NameUnnamedFile(HandleRef file, HandleRef folder, const std::string& name);

Result<FileInfo> Stat(HandleRef file);
Result<FileInfo> StatIn(HandleRef folder, const std::string& name, Follow follow);
Result<FileInfo> StatPath(const std::string& path, Follow follow);

// Renames `from` to `to` in `folder`, replacing whatever `to` held (a file or
// a link, never a folder's content). Where the system has to move the old
// file aside first (`.TO.sveltra-old-PID-XXXXXX`, `.sveltra-cut-` when TO is
// cut to fit) and then cannot give it its name back after a failure, `aside`
// receives the name it is left under; a later run puts it back.
IoStatus Rename(HandleRef folder, const std::string& from, const std::string& to, std::string* aside = nullptr);
// Renames `from` to `to` in `folder` only when `to` is free (Exists when
// taken); where the file system cannot promise that, a plain Rename.
IoStatus RenameNoReplace(HandleRef folder, const std::string& from, const std::string& to);
// Removes the file (or link) `name` from `folder`.
IoStatus Remove(HandleRef folder, const std::string& name);
// Whether the process may write `name` in `folder` as it stands (not through
// a link). An administrator may write every file the system lets it.
bool MayWrite(HandleRef folder, const std::string& name);

// ---- The mark of a rewrite in place ----

// A short value kept with the file itself (not in its bytes): set before a
// rewrite in place begins and cleared when it is done, so that any later run
// knows a half-written file, whatever its environment. It belongs to the
// file, not to a name: a new file under a reused inode number has none.
// NotSupported where the file system keeps no such values.
Result<std::string> ReadMark(HandleRef file);     // NotFound when there is none
IoStatus SetMark(HandleRef file, std::string_view value);
IoStatus ClearMark(HandleRef file);               // ok when there was none
// The name the mark has among the file's extended attributes, which a copy
// of the file's attributes never takes along.
inline constexpr std::string_view kMarkName = "user.sveltra.rewrite";
// When the file was made, where the system tells (NotSupported elsewhere):
// with its identity, a file that took the place of a removed one under the
// same inode number is told apart.
Result<FileTime> BirthTime(HandleRef file);

// Takes the file's lock for this handle, without waiting (InUse when
// another handle holds it). It is held until the handle closes; other
// processes see it, and the file's content is not blocked by it.
IoStatus TryLock(HandleRef file);

// ---- Reading and writing ----

// One read of at most `size` bytes at `offset`; 0 at the end of the file.
Result<std::size_t> ReadAt(HandleRef file, std::uint64_t offset, char* to, std::size_t size);
// One read from where the handle stands (streams, pipes).
Result<std::size_t> ReadNext(HandleRef file, char* to, std::size_t size);
// One write of at most `bytes` at `offset`; what it took.
Result<std::size_t> WriteAt(HandleRef file, std::uint64_t offset, std::string_view bytes);
// One write where the handle stands (streams, pipes).
Result<std::size_t> WriteNext(HandleRef file, std::string_view bytes);
// Where the handle stands.
Result<std::uint64_t> Position(HandleRef file);
IoStatus Truncate(HandleRef file, std::uint64_t size);
// Copies `size` bytes from the start of `from` to the start of `to`, inside
// the file system where it can.
IoStatus CopyContent(HandleRef from, HandleRef to, std::uint64_t size);

// ---- Flushing ----

// Content, size and metadata of the file on disk.
IoStatus Flush(HandleRef file);
// Content and size only (enough while a file is still being written).
IoStatus FlushData(HandleRef file);
// A folder's entries on disk.
IoStatus FlushFolder(HandleRef folder);
// Every flush answers NotSupported where the file system cannot flush that
// file or folder at all (nothing of it waits in memory to be lost); the
// caller passes that over. This is the status a flush gives for a system
// code.
IoStatus StatusOfFlushCode(int code);
// Every file of `files` flushed as Flush does, in the way that costs least
// for many files at once (here one flush per file system holding them).
// One status per file, in order.
std::vector<IoStatus> FlushTogether(std::span<const HandleRef> files);
// Starts writing the file's content out without waiting for it; a hint.
void StartWriteBack(HandleRef file);

// ---- What makes a file that file ----

// Gives `to`, a file created in `folder` with `fromInfo`'s permission bits
// (less the umask), what the file `from` has beyond its bytes: owner and
// group, permission bits (set-id bits included), extended attributes and
// ACLs, and takes away what the folder's defaults gave it that `from` has
// not. `fromInfo` is `from` as the caller last saw it; `from` may be invalid
// when the caller holds no handle of it (then only what `fromInfo` says is
// given). `fresh`: `to` was just created and nothing was given to it yet;
// otherwise everything is given again, exactly (what an earlier call gave
// that `from` no longer has goes). False when something cannot be given (an
// owner the process may not give): the new file would not be the same file,
// and the caller must not use it in its place.
bool GiveMetadata(HandleRef from, const FileInfo& fromInfo, HandleRef to, HandleRef folder,
                  const FileInfo& folderInfo, FolderHints& hints, bool fresh = true);

// ---- Paths ----

// The path of `path` with every link on the way resolved, absolute.
Result<std::string> RealPath(const std::string& path);
// The folder for temporary files of the user (TMPDIR, else the system's).
std::string TemporaryFolderPath();
// True when `path` starts somewhere other than the folder it is taken in: at
// a root ("/"), and on Windows at a drive ("C:/", and "C:" or "C:name",
// which mean that drive's current folder) or a server ("//server/share").
bool StartsElsewhere(std::string_view path);
// A path as the user gave it, with what only this process knows put in: on
// Windows "C:" and "C:name" become whole paths below that drive's current
// folder (a path cut from a whole one later takes "C:" for the root, as
// every other path in the layer does). Any other path as it is.
std::string PathAsGiven(const std::string& path);
// The form of a name or relative path under which two spellings the file
// system takes for one file are equal: on Windows upper case as the system
// folds names (file systems there ignore case), elsewhere the bytes.
std::string NameKey(std::string_view name);

// ---- The process ----

// This process's id, as it appears in the names of its temporary files.
std::uint64_t ProcessId();
// False only when no process with this id exists any more.
bool ProcessAlive(std::uint64_t pid);
// The user the process acts as, and whether that is the administrator.
std::uint32_t EffectiveUser();
bool IsAdministrator();
// Writes past the file-size limit then fail (TooLarge) instead of ending the
// process. Once is enough; later calls do nothing.
void FailWritesPastSizeLimit();
// How many files the process may hold open at once; nothing when unlimited.
std::optional<std::size_t> OpenFileLimit();
// The process's current folder as the system reports it: a whole path, the
// root ("/", "C:/") with its "/" and any other folder without one. Fails
// when the system cannot tell (the folder was removed), rather than giving a
// name that no longer leads to it.
Result<std::string> CurrentFolder();
// Makes `path` the process's current folder; nothing changes when it fails.
IoStatus ChangeFolder(const std::string& path);

// ---- Standard streams ----

// The handle under a C stream, lent; nothing for a stream that has none.
std::optional<HandleRef> HandleOfStream(std::FILE* stream);
bool IsTerminal(std::FILE* stream);
// Writes the UTF-8 `text` to `stream` as characters in one call when the
// stream is a console that takes characters rather than bytes (Windows: the
// C library writes bytes one at a time there, and a character split across
// writes comes out as replacement characters). False, and nothing written,
// for anything else, which takes the bytes.
bool WriteToConsole(std::FILE* stream, std::string_view text);

} // namespace sveltra::os
