#include "files/RewriteJournal.h"

#include "files/Flushes.h"

#include "files/PlatformErrors.h"
#include "files/TemporaryNames.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace sveltra {
namespace {

using Identity = os::FileId;

const std::string kBesideMarker = "." + std::string(kJournalMarker);

std::string TempFolderPath() { return os::TemporaryFolderPath(); }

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
    return Identity{std::strtoull(std::string(rest.substr(0, first)).c_str(), nullptr, 10),
                    std::strtoull(std::string(rest.substr(first + 1)).c_str(), nullptr, 10)};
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
Outcome PutBack(os::HandleRef journalFolder, const std::string& journalName, os::HandleRef targetFolder,
                const std::string& targetName, Identity id)
{
    os::Result<os::Handle> journal = os::OpenFileIn(journalFolder, journalName, os::Access::Read);
    if (!journal) return Outcome::Failed;
    if (const os::IoStatus locked = os::TryLock(*journal); !locked.ok())
        return locked.kind == os::ErrorKind::InUse ? Outcome::InUse : Outcome::Failed;
    const os::Result<os::FileInfo> copy = os::Stat(*journal);
    if (!copy || !copy->IsRegular() || copy->links != 1) return Outcome::Failed;
    // Only a journal of the caller's own is trusted to hold a file's bytes.
    // One of root's or of the file's owner is told of; one of anybody else
    // could have been put there to stop the file from being saved, and is
    // passed over.
    if (copy->owner != os::EffectiveUser()) {
        const os::Result<os::FileInfo> info = os::StatIn(targetFolder, targetName, os::Follow::No);
        const bool told = copy->owner == 0 || (info && info->owner == copy->owner);
        return told ? Outcome::Failed : Outcome::Foreign;
    }
    os::Result<os::Handle> target = os::OpenFileIn(targetFolder, targetName, os::Access::Write);
    if (!target) return Outcome::Failed;
    const os::Result<os::FileInfo> info = os::Stat(*target);
    if (!info || !info->IsRegular() || info->id != id) return Outcome::Failed;
    if (!os::CopyContent(*journal, *target, copy->size).ok() || !os::Truncate(*target, copy->size).ok() ||
        FlushFailed(os::Flush(*target)))
        return Outcome::Failed;
    (void)os::Remove(journalFolder, journalName);
    (void)os::FlushFolder(journalFolder);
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
    std::set<std::uint64_t> tempDevices;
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
    const os::Result<os::Handle> temp = os::OpenFolder(TempFolderPath());
    if (!temp) return;
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(*temp);
    if (!entries) return;
    for (const os::FolderEntry& entry : *entries) {
        const std::string_view name = entry.name;
        if (!name.starts_with(kJournalMarker)) continue;
        if (const auto id = ParseIdentity(name.substr(kJournalMarker.size()))) {
            round.tempJournals.emplace(*id, entry.name);
            round.tempDevices.insert(id->device);
        }
    }
}

// Puts back a journal of the temporary folder; notes go to `notes`.
void PutBackFromTemp(Round& round, os::HandleRef folder, const std::string& name, const std::string& path, Identity id,
                     std::vector<Note>& notes)
{
    const auto [first, last] = round.tempJournals.equal_range(id);
    if (first == last) return;
    const std::string tempPath = TempFolderPath();
    const os::Result<os::Handle> temp = os::OpenFolder(tempPath);
    for (auto it = first; it != last; ++it) {
        const Outcome outcome = !temp ? Outcome::Failed : PutBack(*temp, it->second, folder, name, id);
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

RewriteJournal::RewriteJournal(const PinnedFile& file, const os::FileInfo& info, os::HandleRef from)
    : size_(info.size)
{
    const std::string identity = std::to_string(info.id.device) + "-" + std::to_string(info.id.index) + "-";
    folder_ = file.Folder().handle;
    folderPath_ = file.Folder().path;
    std::string prefix = HiddenPrefix(file.Name(), kBesideMarker) + identity;
    if (!Start(file.Name())) {
        // The file's own folder is closed to us (or full): the temporary folder.
        folderPath_ = TempFolderPath();
        os::Result<os::Handle> temp = os::OpenFolder(folderPath_);
        if (!temp) throw EFCreateError(file.Path());
        folder_ = ownFolder_.emplace(temp.take());
        prefix = std::string(kJournalMarker) + identity;
        if (!Start(file.Name())) throw EFCreateError(file.Path());
    }
    // A folder that cannot be flushed at all (some network and FUSE file
    // systems) holds no entry that a flush would save, as for the batches.
    if (!os::CopyContent(from, fd_, size_).ok() || FlushFailed(os::Flush(fd_)) || !GiveName(prefix) ||
        FlushFailed(os::FlushFolder(folder_))) {
        Remove();
        throw EWriteError();
    }
}

bool RewriteJournal::Start(const std::string& name)
{
    os::Result<os::Handle> created = os::CreateUnnamedFile(folder_, 0600, os::Access::ReadWrite);
    if (!created && created.kind() == os::ErrorKind::NotSupported)
        created = CreateUniquelyNamed(folder_, TemporaryPrefix(name), 0600, os::Access::ReadWrite, partName_);
    if (!created) return false;
    fd_ = created.take();
    // Held until the journal is gone: a later run leaves it alone meanwhile.
    if (!os::TryLock(fd_).ok()) {
        if (!partName_.empty()) (void)os::Remove(folder_, partName_);
        partName_.clear();
        fd_ = os::Handle();
        return false;
    }
    return true;
}

bool RewriteJournal::GiveName(const std::string& prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + RandomSuffix();
        const os::IoStatus named = partName_.empty() ? os::NameUnnamedFile(fd_, folder_, name)
                                                     : os::RenameNoReplace(folder_, partName_, name);
        if (named.ok()) {
            partName_.clear();
            name_ = std::move(name);
            return true;
        }
        if (named.kind != os::ErrorKind::Exists) return false;
    }
    return false;
}

RewriteJournal::~RewriteJournal()
{
    if (!partName_.empty()) (void)os::Remove(folder_, partName_);
}

bool RewriteJournal::PutBack(os::HandleRef target)
{
    if (!os::CopyContent(fd_, target, size_).ok() || !os::Truncate(target, size_).ok() ||
        FlushFailed(os::Flush(target)))
        return false;
    Remove();
    return true;
}

void RewriteJournal::Remove()
{
    if (!name_.empty()) (void)os::Remove(folder_, name_);
    if (!partName_.empty()) (void)os::Remove(folder_, partName_);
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
    if (!round.mended.insert(folder.info.id).second) return;
    ListTempJournals(round);
    const bool tempHere = round.tempDevices.contains(folder.info.id.device);

    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder.handle);
    if (!entries) return;
    const os::HandleRef folderHandle = folder.handle;
    std::vector<BesideJournal> journals;
    std::vector<std::pair<std::string, Identity>> fromTemp;
    for (const os::FolderEntry& entry : *entries) {
        if (RemoveIfStaleTemporary(folderHandle, entry.name)) continue;
        if (auto journal = ParseBeside(entry.name)) {
            journals.push_back(std::move(*journal));
            continue;
        }
        if (tempHere && round.tempJournals.contains({folder.info.id.device, entry.index}))
            fromTemp.emplace_back(entry.name, Identity{folder.info.id.device, entry.index});
    }

    std::vector<Note> notes;
    for (BesideJournal& journal : journals) {
        // The name written in the journal, else the name that holds its
        // inode now (the file may have been renamed, or its name was cut).
        std::string target = journal.name;
        const os::Result<os::FileInfo> info = os::StatIn(folderHandle, target, os::Follow::No);
        if (!info || info->id != journal.id) {
            target.clear();
            for (const os::FolderEntry& entry : *entries)
                if (entry.index == journal.id.index && !ParseBeside(entry.name)) target = entry.name;
        }
        const std::string path = JoinPath(folder.path, target.empty() ? journal.name : target);
        const Outcome outcome = target.empty() ? Outcome::Failed
                                               : PutBack(folderHandle, journal.journal, folderHandle, target, journal.id);
        if (outcome == Outcome::Restored) notes.push_back({path, {}});
        if (outcome == Outcome::Failed) {
            round.unrestored[journal.id] = {path, JoinPath(folder.path, journal.journal)};
            notes.push_back({path, JoinPath(folder.path, journal.journal)});
        }
    }
    for (const auto& [name, id] : fromTemp) {
        const os::Result<os::FileInfo> info = os::StatIn(folderHandle, name, os::Follow::No);
        if (info && info->IsRegular() && info->id == id)
            PutBackFromTemp(round, folderHandle, name, JoinPath(folder.path, name), id, notes);
    }
    Tell(round, notes);
}

bool MendOpenedFile(const OpenFolder& folder, const std::string& name, const std::string& path,
                    const os::FileInfo& info)
{
    Round& round = TheRound();
    std::vector<Note> notes;
    {
        std::lock_guard lock(round.mutex);
        const Identity id = info.id;
        // A file whose old bytes could not be put back is left alone.
        if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
            throw EFNotRestoredError(it->second.first, it->second.second);
        ListTempJournals(round);
        if (!round.tempJournals.contains(id)) return false;
        PutBackFromTemp(round, folder.handle, name, path, id, notes);
        if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
            throw EFNotRestoredError(it->second.first, it->second.second); // told by the error alone
        Tell(round, notes);
    }
    return true;
}

} // namespace sveltra
