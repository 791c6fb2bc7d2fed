#include "files/JournalRecovery.h"

#include "files/Flushes.h"
#include "files/FolderListing.h"
#include "files/JournalRecord.h"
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
using Note = RecoveryNote;

const std::string kBesideMarker = "." + std::string(kJournalMarker);


bool AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// "DEV-INO-XXXXXX", all of `rest`: where a journal's name says it belongs,
// which only narrows the search; its record proves it.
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

bool IsBesideJournalName(std::string_view name)
{
    const std::size_t marker = name.rfind(kBesideMarker);
    return name.size() >= 2 && name.front() == '.' && marker != std::string_view::npos && marker >= 2 &&
           ParseIdentity(name.substr(marker + kBesideMarker.size())).has_value();
}

enum class Verdict {
    Ready,       // a journal of the caller's, open, locked, its record read
    Missing,     // nothing under the name (any more)
    InUse,       // its run is still going
    PassedOver,  // not a journal of the caller's, or made for no file here
    Stale,       // its file is not half written: the journal is of no use
    Restored,
    NotRestored, // its file is half written and keeps that way
};

struct Judgement {
    Verdict verdict;
    std::string why; // PassedOver and NotRestored: what stood in the way
};

struct OwnJournal {
    os::Handle handle;
    JournalRecord record;
};

bool OwnPlainFile(const os::FileInfo& info)
{
    return info.IsRegular() && info.links == 1 && info.owner == os::EffectiveUser();
}

// Opens `name` in `folder` as a journal only when it is the caller's: looked
// at without following a link first (so nothing else is opened, locked or
// read), then again through its handle.
Judgement OpenOwn(os::HandleRef folder, const std::string& name, OwnJournal& journal)
{
    const os::Result<os::FileInfo> look = os::StatIn(folder, name, os::Follow::No);
    if (!look) return {look.kind() == os::ErrorKind::NotFound ? Verdict::Missing : Verdict::PassedOver,
                       os::ErrorText(look.status())};
    if (!OwnPlainFile(*look)) return {Verdict::PassedOver, "not a plain file of the user's own"};
    // Writable too: a journal put back is emptied before it goes.
    os::Result<os::Handle> opened = os::OpenFileIn(folder, name, os::Access::ReadWrite);
    if (!opened) return {opened.kind() == os::ErrorKind::NotFound ? Verdict::Missing : Verdict::PassedOver,
                         os::ErrorText(opened.status())};
    const os::Result<os::FileInfo> info = os::Stat(*opened);
    if (!info || info->id != look->id || !OwnPlainFile(*info))
        return {Verdict::PassedOver, "not a plain file of the user's own"};
    if (const os::IoStatus locked = os::TryLock(*opened); !locked.ok())
        return {locked.kind == os::ErrorKind::InUse ? Verdict::InUse : Verdict::PassedOver, os::ErrorText(locked)};
    // Emptied by a run that was done with it but could not remove it.
    if (info->size == 0) return {Verdict::Stale, {}};
    std::optional<JournalRecord> record = ReadJournalTail(*opened, info->size);
    if (!record || record->user != os::EffectiveUser()) return {Verdict::PassedOver, "holds no journal of the user's"};
    journal.handle = opened.take();
    journal.record = std::move(*record);
    return {Verdict::Ready, {}};
}

// Whether `target` (open, the file the record names) is half written behind
// `journal`. Marked: it carries the journal's token; without it the rewrite
// never began or was done (Stale), unless the file was born since, under a
// reused inode number (PassedOver: the journal stays). Unmarked (a file
// system without marks): only a birth time the system keeps tells the file
// from a new one under the same number; where it does not match, nothing is
// known and nothing is done (NotRestored: the journal stays, the file fails).
Judgement Prove(const OwnJournal& journal, os::HandleRef target)
{
    const JournalRecord& record = journal.record;
    const os::Result<os::FileTime> born = os::BirthTime(target);
    const bool bornSame = record.born && born && *born == *record.born;
    if (!record.marked) {
        if (bornSame) return {Verdict::Ready, {}};
        return {Verdict::NotRestored, "this file system cannot tell the file from a new one under the same number"};
    }
    const os::Result<std::string> mark = os::ReadMark(target);
    if (!mark && mark.kind() != os::ErrorKind::NotFound) return {Verdict::NotRestored, os::ErrorText(mark.status())};
    const std::optional<RewriteMark> parsed = mark ? ParseMark(*mark) : std::nullopt;
    if (parsed && parsed->token == record.token && parsed->user == record.user) return {Verdict::Ready, {}};
    if (record.born && born && !bornSame) return {Verdict::PassedOver, "its file was replaced since"};
    return {Verdict::Stale, {}};
}

// Puts `journal` (named `journalName` in `journalFolder`) back into
// `targetName` in `folder`, which must be the file its record names.
Judgement PutBack(OwnJournal& journal, os::HandleRef journalFolder, const std::string& journalName,
                  const OpenFolder& folder, const std::string& targetName)
{
    const JournalRecord& record = journal.record;
    if (record.folder != folder.info.id) return {Verdict::PassedOver, "made for a file of another folder"};
    os::Result<os::Handle> target = os::OpenFileIn(folder.handle, targetName, os::Access::Write);
    if (!target) {
        if (target.kind() == os::ErrorKind::NotFound) return {Verdict::PassedOver, "its file is gone"};
        return {Verdict::NotRestored, os::ErrorText(target.status())};
    }
    const os::Result<os::FileInfo> info = os::Stat(*target);
    if (!info) return {Verdict::NotRestored, os::ErrorText(info.status())};
    if (!info->IsRegular() || info->id != record.file) return {Verdict::PassedOver, "its file was replaced since"};
    if (const Judgement proof = Prove(journal, *target); proof.verdict != Verdict::Ready) return proof;

    if (!os::CopyContent(journal.handle, *target, record.size).ok() || !os::Truncate(*target, record.size).ok() ||
        FlushFailed(os::Flush(*target)) || !os::ClearMark(*target).ok() || FlushFailed(os::Flush(*target)))
        return {Verdict::NotRestored, "the old bytes could not be written back"};
    // The file is whole again and unmarked. The journal is emptied first, so
    // that one that cannot go now holds nothing to put back later (where the
    // file has no mark to say it is done) and goes at a later run.
    if (os::Truncate(journal.handle, 0).ok() && (record.marked || !FlushFailed(os::FlushData(journal.handle)))) {
        (void)os::Remove(journalFolder, journalName);
        (void)os::FlushFolder(journalFolder);
    }
    return {Verdict::Restored, {}};
}

// What a round knows; one per process, behind a mutex.
struct Round {
    std::mutex mutex;
    RecoveryNotes notes;
    std::set<Identity> mended;
    // The journals in the temporary folder by the identity their names give,
    // looked at once per round.
    bool tempListed = false;
    std::multimap<Identity, std::string> tempJournals;
    std::set<std::uint64_t> tempDevices;
    // Files whose journal could not be put back: the file's path and the journal's.
    std::map<Identity, std::pair<std::string, std::string>> unrestored;

    void Reset()
    {
        mended.clear();
        tempListed = false;
        tempJournals.clear();
        tempDevices.clear();
        unrestored.clear();
    }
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
    const os::Result<os::Handle> temp = os::OpenFolder(os::TemporaryFolderPath());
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

// Settles one journal found in `journalFolder` (at `journalFolderPath`) for a
// file of `folder`; `entries` lists `folder`, to find a file renamed since.
// What became of it.
Verdict Settle(Round& round, os::HandleRef journalFolder, const std::string& journalFolderPath,
            const std::string& journalName, const OpenFolder& folder, const std::vector<os::FolderEntry>& entries,
            std::vector<Note>& notes)
{
    const std::string journalPath = FullPathInFolder(journalFolderPath, journalName);
    OwnJournal journal;
    Judgement judged = OpenOwn(journalFolder, journalName, journal);
    std::string target;
    if (judged.verdict == Verdict::Ready && journal.record.folder != folder.info.id)
        judged = {Verdict::PassedOver, "made for a file of another folder"};
    if (judged.verdict == Verdict::Ready) {
        // The name in the record, else the name that holds its file now (it
        // may have been renamed, or its name was cut).
        target = journal.record.name;
        const os::Result<os::FileInfo> info = os::StatIn(folder.handle, target, os::Follow::No);
        if (!info || info->id != journal.record.file) {
            target.clear();
            for (const os::FolderEntry& entry : entries)
                if (entry.index == journal.record.file.index && !IsBesideJournalName(entry.name)) target = entry.name;
        }
        judged = target.empty() ? Judgement{Verdict::PassedOver, "its file is gone"}
                                : PutBack(journal, journalFolder, journalName, folder, target);
    }
    const std::string path = FullPathInFolder(folder.path, target);
    switch (judged.verdict) {
    case Verdict::Restored: notes.push_back({path, {}, {}}); break;
    case Verdict::NotRestored:
        round.unrestored[journal.record.file] = {path, journalPath};
        notes.push_back({path, journalPath, {}});
        break;
    case Verdict::Stale:
        if (const os::IoStatus removed = os::Remove(journalFolder, journalName); !removed.ok())
            notes.push_back({journalPath, {}, "left over and not removed: " + os::ErrorText(removed)});
        break;
    case Verdict::PassedOver: notes.push_back({journalPath, {}, judged.why}); break;
    case Verdict::Ready:
    case Verdict::Missing:
    case Verdict::InUse: break;
    }
    return judged.verdict;
}

// An old file a replacement moved aside, left by a run killed before the new
// file took the name, or before the old one was marked to go: the name gets
// it back when nothing holds the name (the file is old again), else it goes
// (the file is new). Only the caller's own, once its process is gone.
void SettleAside(const OpenFolder& folder, const std::string& entry, const AsideName& aside, std::vector<Note>& notes)
{
    if (aside.pid == 0 || os::ProcessAlive(aside.pid)) return;
    const std::string asidePath = FullPathInFolder(folder.path, entry);
    const os::Result<os::FileInfo> info = os::StatIn(folder.handle, entry, os::Follow::No);
    if (!info) return;
    if (!OwnPlainFile(*info)) return notes.push_back({asidePath, {}, "not a plain file of the user's own"});
    const os::Result<os::FileInfo> named = os::StatIn(folder.handle, aside.name, os::Follow::No);
    if (named) {
        if (aside.cut) return; // its name was cut: which file it was is not known
        if (const os::IoStatus removed = os::Remove(folder.handle, entry); !removed.ok())
            notes.push_back({asidePath, {}, "left over and not removed: " + os::ErrorText(removed)});
        return;
    }
    const std::string path = FullPathInFolder(folder.path, aside.name);
    if (aside.cut || named.kind() != os::ErrorKind::NotFound ||
        !os::RenameNoReplace(folder.handle, entry, aside.name).ok() || FlushFailed(os::FlushFolder(folder.handle)))
        return notes.push_back({aside.cut ? asidePath : path, asidePath, {}});
    notes.push_back({path, {}, {}});
}

void Tell(Round& round, const std::vector<Note>& notes)
{
    if (!round.notes) return;
    for (const Note& note : notes) round.notes(note);
}

// The temporary-folder journals named for `id`, each looked at once per round.
// True when one of them was put back.
bool SettleFromTemp(Round& round, Identity id, const OpenFolder& folder, const std::vector<os::FolderEntry>& entries,
                    std::vector<Note>& notes)
{
    const auto [first, last] = round.tempJournals.equal_range(id);
    if (first == last) return false;
    const std::string tempPath = os::TemporaryFolderPath();
    const os::Result<os::Handle> temp = os::OpenFolder(tempPath);
    bool restored = false;
    if (temp)
        for (auto it = first; it != last; ++it)
            restored |= Settle(round, *temp, tempPath, it->second, folder, entries, notes) == Verdict::Restored;
    round.tempJournals.erase(id);
    return restored;
}

} // namespace

std::string PassedOverText(const std::string& journal, const std::string& why)
{
    return journal + ": passed over, " + why;
}

RecoveryRound::RecoveryRound(RecoveryNotes notes)
{
    Round& round = TheRound();
    std::lock_guard lock(round.mutex);
    previous_ = std::exchange(round.notes, std::move(notes));
    round.Reset();
}

RecoveryRound::~RecoveryRound()
{
    Round& round = TheRound();
    std::lock_guard lock(round.mutex);
    round.notes = std::move(previous_);
    round.Reset();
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
    std::vector<std::string> beside;
    std::vector<Identity> fromTemp;
    std::vector<std::pair<std::string, AsideName>> asides;
    for (const os::FolderEntry& entry : *entries) {
        if (RemoveIfStaleTemporary(folder.handle, entry.name)) continue;
        if (auto aside = ParseAsideName(entry.name)) {
            asides.emplace_back(entry.name, std::move(*aside));
            continue;
        }
        if (IsBesideJournalName(entry.name)) {
            beside.push_back(entry.name);
            continue;
        }
        if (tempHere && round.tempJournals.contains({folder.info.id.device, entry.index}))
            fromTemp.push_back({folder.info.id.device, entry.index});
    }

    std::vector<Note> notes;
    for (const auto& [name, aside] : asides) SettleAside(folder, name, aside, notes);
    for (const std::string& name : beside) Settle(round, folder.handle, folder.path, name, folder, *entries, notes);
    for (const Identity& id : fromTemp) SettleFromTemp(round, id, folder, *entries, notes);
    Tell(round, notes);
}

bool MendFolderOf(const std::string& path)
{
    try {
        MendFolder(*OpenFolderAt(SplitPath(path).folder));
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

bool MendOpenedFile(const OpenFolder& folder, const std::string& name, const std::string& path,
                    const os::FileInfo& info, os::HandleRef file)
{
    Round& round = TheRound();
    std::vector<Note> notes;
    std::lock_guard lock(round.mutex);
    const Identity id = info.id;
    // A file whose old bytes could not be put back is left alone.
    if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
        throw EFNotRestoredError(it->second.first, it->second.second);

    const os::Result<std::string> text = os::ReadMark(file);
    const std::optional<RewriteMark> mark = text ? ParseMark(*text) : std::nullopt;
    if (!mark) {
        // Unmarked: not half written. A journal named for it in the temporary
        // folder that the folder's mending did not meet (the file came
        // since) is settled now: stale, it goes; not ours, it is passed over.
        // (A mark that does not read as ours was not set by a run.)
        ListTempJournals(round);
        if (!round.tempJournals.contains(id)) return false;
        const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder.handle);
        const bool restored =
            SettleFromTemp(round, id, folder, entries ? *entries : std::vector<os::FolderEntry>{}, notes);
        if (const auto it = round.unrestored.find(id); it != round.unrestored.end())
            throw EFNotRestoredError(it->second.first, it->second.second); // told by the error alone
        Tell(round, notes);
        return restored;
    }

    // Half written: the mark says where its journal is.
    std::optional<os::Handle> ownFolder;
    os::HandleRef journalFolder = folder.handle;
    std::string journalFolderPath = folder.path;
    Judgement judged{Verdict::Ready, {}};
    if (!mark->beside) {
        journalFolderPath = mark->folderPath;
        os::Result<os::Handle> opened = os::OpenFolder(mark->folderPath);
        const os::Result<os::FileInfo> there = opened ? os::Stat(*opened) : os::Result<os::FileInfo>(opened.status());
        if (!there || there->id != mark->journalFolder)
            judged = {Verdict::NotRestored, {}};
        else
            journalFolder = ownFolder.emplace(opened.take());
    } else if (folder.info.id != mark->journalFolder) {
        judged = {Verdict::NotRestored, {}};
    }
    const std::string journalPath = FullPathInFolder(journalFolderPath, mark->journalName);
    OwnJournal journal;
    if (judged.verdict == Verdict::Ready && mark->user == os::EffectiveUser())
        judged = OpenOwn(journalFolder, mark->journalName, journal);
    else if (judged.verdict == Verdict::Ready)
        judged = {Verdict::NotRestored, {}}; // another user's run: theirs to put back
    if (judged.verdict == Verdict::Ready && journal.record.token != mark->token) judged = {Verdict::NotRestored, {}};
    if (judged.verdict == Verdict::Ready) judged = PutBack(journal, journalFolder, mark->journalName, folder, name);
    if (judged.verdict == Verdict::InUse) throw EFChangedError(path);
    if (judged.verdict != Verdict::Restored) {
        round.unrestored[id] = {path, journalPath};
        throw EFNotRestoredError(path, journalPath);
    }
    notes.push_back({path, {}, {}});
    Tell(round, notes);
    return true;
}

} // namespace sveltra
