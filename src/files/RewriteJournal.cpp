#include "RewriteJournal.h"

#include "FileWriting.h"
#include "PlatformErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sveltra {
namespace {

using Identity = std::pair<dev_t, ino_t>;

const std::string kBesideMarker = "." + std::string(kJournalMarker);

std::string TempFolderPath()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// "DEV-INO-XXXXXX", all of `rest`.
std::optional<Identity> ParseIdentity(std::string_view rest)
{
    const std::size_t first = rest.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = rest.find('-', first + 1);
    if (second == std::string_view::npos || rest.size() != second + 7 || !AllDigits(rest.substr(0, first)) ||
        !AllDigits(rest.substr(first + 1, second - first - 1)))
        return std::nullopt;
    return Identity{static_cast<dev_t>(std::strtoull(std::string(rest.substr(0, first)).c_str(), nullptr, 10)),
                    static_cast<ino_t>(std::strtoull(std::string(rest.substr(first + 1)).c_str(), nullptr, 10))};
}

// A journal beside its file: its identity and the file's name as written
// in it (cut when the name was long).
struct BesideJournal {
    std::string journal;
    std::string name;
    Identity id;
};

std::optional<BesideJournal> ParseBeside(std::string_view name)
{
    const std::size_t marker = name.rfind(kBesideMarker);
    if (name.size() < 2 || name.front() != '.' || marker == std::string_view::npos || marker < 2) return std::nullopt;
    const auto id = ParseIdentity(name.substr(marker + kBesideMarker.size()));
    if (!id) return std::nullopt;
    return BesideJournal{std::string(name), std::string(name.substr(1, marker - 1)), *id};
}

enum class Outcome { Restored, InUse, Foreign, Failed };

// Puts the journal `journalName` back into the file `targetName`, which must
// still be the file `id` names. The journal goes only once the file holds
// its bytes again, flushed.
Outcome PutBack(int journalFolder, const std::string& journalName, int targetFolder, const std::string& targetName,
                Identity id)
{
    FileDescriptor journal(
        ::openat(journalFolder, journalName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (journal.get() < 0) return Outcome::Failed;
    if (::flock(journal.get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Outcome::InUse : Outcome::Failed;
    struct stat copy {};
    if (::fstat(journal.get(), &copy) != 0 || !S_ISREG(copy.st_mode) || copy.st_nlink != 1) return Outcome::Failed;
    // Only a journal of the caller's own is trusted to hold a file's bytes.
    // One of root's or of the file's owner is told of; one of anybody else
    // could have been put there to stop the file from being saved, and is
    // passed over.
    if (copy.st_uid != ::geteuid()) {
        struct stat info {};
        const bool told = copy.st_uid == 0 ||
                          (::fstatat(targetFolder, targetName.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           info.st_uid == copy.st_uid);
        return told ? Outcome::Failed : Outcome::Foreign;
    }
    FileDescriptor target(::openat(targetFolder, targetName.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (target.get() < 0 || ::fstat(target.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        Identity{info.st_dev, info.st_ino} != id)
        return Outcome::Failed;
    if (!CopyBytes(journal.get(), target.get(), copy.st_size) || ::ftruncate(target.get(), copy.st_size) != 0 ||
        ::fsync(target.get()) != 0)
        return Outcome::Failed;
    ::unlinkat(journalFolder, journalName.c_str(), 0);
    ::fsync(journalFolder);
    return Outcome::Restored;
}

using Note = RecoveryNote;

// What a round knows; one per process, behind a mutex.
struct Round {
    std::mutex mutex;
    RecoveryNotes notes;
    std::set<Identity> mended;
    // The journals in the temporary folder, looked at once per round.
    bool tempListed = false;
    std::multimap<Identity, std::string> tempJournals;
    std::set<dev_t> tempDevices;
    // Files whose journal could not be put back: the file's path and the journal's.
    std::map<Identity, std::pair<std::string, std::string>> unrestored;
};

Round& TheRound()
{
    static Round round;
    return round;
}

void ListTempJournals(Round& round)
{
    if (round.tempListed) return;
    round.tempListed = true;
    DIR* dir = ::opendir(TempFolderPath().c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(kJournalMarker)) continue;
        if (const auto id = ParseIdentity(name.substr(kJournalMarker.size()))) {
            round.tempJournals.emplace(*id, std::string(name));
            round.tempDevices.insert(id->first);
        }
    }
    ::closedir(dir);
}

// Puts back a journal of the temporary folder; notes go to `notes`.
void PutBackFromTemp(Round& round, int folderFd, const std::string& name, const std::string& path, Identity id,
                     std::vector<Note>& notes)
{
    const auto [first, last] = round.tempJournals.equal_range(id);
    if (first == last) return;
    const std::string tempPath = TempFolderPath();
    FileDescriptor temp(::open(tempPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (auto it = first; it != last; ++it) {
        const Outcome outcome = temp.get() < 0 ? Outcome::Failed : PutBack(temp.get(), it->second, folderFd, name, id);
        if (outcome == Outcome::Restored) notes.push_back({path, {}});
        if (outcome == Outcome::Failed) {
            round.unrestored[id] = {path, JoinPath(tempPath, it->second)};
            notes.push_back({path, JoinPath(tempPath, it->second)});
        }
    }
    // Each is looked at once per round, whatever became of it.
    round.tempJournals.erase(id);
}

void Tell(Round& round, const std::vector<Note>& notes)
{
    if (!round.notes) return;
    for (const Note& note : notes) round.notes(note);
}

} // namespace

RewriteJournal::RewriteJournal(const PinnedFile& file, const struct stat& info, int from) : size_(info.st_size)
{
    const std::string identity = std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino) + "-";
    folder_ = FileDescriptor(::dup(file.Folder().fd.get()));
    folderPath_ = file.Folder().path;
    std::string prefix = HiddenPrefix(file.Name(), kBesideMarker) + identity;
    if (folder_.get() < 0 || !Start(file.Name())) {
        // The file's own folder is closed to us (or full): the temporary folder.
        folderPath_ = TempFolderPath();
        folder_ = FileDescriptor(::open(folderPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        prefix = std::string(kJournalMarker) + identity;
        if (folder_.get() < 0 || !Start(file.Name())) throw EFCreateError(file.Path());
    }
    if (!CopyBytes(from, fd_.get(), size_) || ::fsync(fd_.get()) != 0 || !GiveName(prefix) ||
        ::fsync(folder_.get()) != 0) {
        Remove();
        throw EWriteError();
    }
}

bool RewriteJournal::Start(const std::string& name)
{
    fd_ = FileDescriptor(::openat(folder_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.get() < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        fd_ = FileDescriptor(CreateUnique(folder_.get(), TemporaryPrefix(name), 0600, partName_, O_RDWR));
    if (fd_.get() < 0) return false;
    // Held until the journal is gone: a later run leaves it alone meanwhile.
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (!partName_.empty()) ::unlinkat(folder_.get(), partName_.c_str(), 0);
        partName_.clear();
        fd_ = FileDescriptor(-1);
        return false;
    }
    return true;
}

bool RewriteJournal::GiveName(const std::string& prefix)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + RandomSuffix();
        bool named = false;
        if (partName_.empty())
            named = ::linkat(AT_FDCWD, procPath.c_str(), folder_.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
                    ::linkat(fd_.get(), "", folder_.get(), name.c_str(), AT_EMPTY_PATH) == 0;
        else
            named = ::renameat2(folder_.get(), partName_.c_str(), folder_.get(), name.c_str(), RENAME_NOREPLACE) == 0 ||
                    (errno == EINVAL &&
                     ::renameat(folder_.get(), partName_.c_str(), folder_.get(), name.c_str()) == 0);
        if (named) {
            partName_.clear();
            name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

RewriteJournal::~RewriteJournal()
{
    if (!partName_.empty()) ::unlinkat(folder_.get(), partName_.c_str(), 0);
}

bool RewriteJournal::PutBack(int target)
{
    if (!CopyBytes(fd_.get(), target, size_) || ::ftruncate(target, size_) != 0 || ::fsync(target) != 0)
        return false;
    Remove();
    return true;
}

void RewriteJournal::Remove()
{
    if (!name_.empty()) ::unlinkat(folder_.get(), name_.c_str(), 0);
    if (!partName_.empty()) ::unlinkat(folder_.get(), partName_.c_str(), 0);
    name_.clear();
    partName_.clear();
}

std::string RewriteJournal::Path() const { return JoinPath(folderPath_, name_); }

RecoveryRound::RecoveryRound(RecoveryNotes notes)
{
    Round& round = TheRound();
    std::lock_guard lock(round.mutex);
    previous_ = std::exchange(round.notes, std::move(notes));
    round.mended.clear();
    round.tempListed = false;
    round.tempJournals.clear();
    round.tempDevices.clear();
    round.unrestored.clear();
}

RecoveryRound::~RecoveryRound()
{
    Round& round = TheRound();
    std::lock_guard lock(round.mutex);
    round.notes = std::move(previous_);
    round.mended.clear();
    round.tempListed = false;
    round.tempJournals.clear();
    round.tempDevices.clear();
    round.unrestored.clear();
}

void MendFolder(const OpenFolder& folder)
{
    Round& round = TheRound();
    std::lock_guard lock(round.mutex);
    if (!round.mended.insert({folder.info.st_dev, folder.info.st_ino}).second) return;
    ListTempJournals(round);
    const bool tempHere = round.tempDevices.contains(folder.info.st_dev);

    FileDescriptor fd(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = fd.get() >= 0 ? ::fdopendir(fd.get()) : nullptr;
    if (dir == nullptr) return;
    fd.release();
    const int folderFd = ::dirfd(dir);
    std::vector<BesideJournal> journals;
    std::vector<std::pair<std::string, Identity>> fromTemp;
    while (const dirent* entry = ::readdir(dir)) {
        if (RemoveIfStaleTemporary(folderFd, entry->d_name)) continue;
        if (auto journal = ParseBeside(entry->d_name)) {
            journals.push_back(std::move(*journal));
            continue;
        }
        if (tempHere && round.tempJournals.contains({folder.info.st_dev, entry->d_ino}))
            fromTemp.emplace_back(entry->d_name, Identity{folder.info.st_dev, entry->d_ino});
    }

    std::vector<Note> notes;
    for (BesideJournal& journal : journals) {
        // The name written in the journal, else the name that holds its
        // inode now (the file may have been renamed, or its name was cut).
        std::string target = journal.name;
        struct stat info {};
        if (::fstatat(folderFd, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            Identity{info.st_dev, info.st_ino} != journal.id) {
            target.clear();
            ::rewinddir(dir);
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_ino == journal.id.second && !ParseBeside(entry->d_name)) target = entry->d_name;
        }
        const std::string path = JoinPath(folder.path, target.empty() ? journal.name : target);
        const Outcome outcome = target.empty() ? Outcome::Failed
                                               : PutBack(folderFd, journal.journal, folderFd, target, journal.id);
        if (outcome == Outcome::Restored) notes.push_back({path, {}});
        if (outcome == Outcome::Failed) {
            round.unrestored[journal.id] = {path, JoinPath(folder.path, journal.journal)};
            notes.push_back({path, JoinPath(folder.path, journal.journal)});
        }
    }
    for (const auto& [name, id] : fromTemp) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            Identity{info.st_dev, info.st_ino} == id)
            PutBackFromTemp(round, folderFd, name, JoinPath(folder.path, name), id, notes);
    }
    ::closedir(dir);
    Tell(round, notes);
}

bool MendOpenedFile(const OpenFolder& folder, const std::string& name, const std::string& path,
                    const struct stat& info)
{
    Round& round = TheRound();
    std::vector<Note> notes;
    {
        std::lock_guard lock(round.mutex);
        const Identity id{info.st_dev, info.st_ino};
        // A file whose old bytes could not be put back is left alone.
        if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
            throw EFNotRestoredError(it->second.first, it->second.second);
        ListTempJournals(round);
        if (!round.tempJournals.contains(id)) return false;
        PutBackFromTemp(round, folder.fd.get(), name, path, id, notes);
        if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
            throw EFNotRestoredError(it->second.first, it->second.second); // told by the error alone
        Tell(round, notes);
    }
    return true;
}

} // namespace sveltra
