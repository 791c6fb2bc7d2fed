// The Windows side of the file layer's seam on real files, and saves through
// it where Windows differs from POSIX: the read-only attribute, a file held
// open by another program, a file this program holds open, temporary files
// marked delete-on-close, names beyond the ANSI code page and MAX_PATH, "\"
// in paths and masks.

#include "files/FileAccess.h"
#include "files/FileMask.h"
#include "files/FolderListing.h"
#include "files/PinnedFile.h"
#include "files/PlatformErrors.h"
#include "files/Replacement.h"
#include "files/SystemFiles.h"
#include "files/TempFile.h"
#include "files/TemporaryNames.h"
#include "TestSupport.h"
#include "SeamOutcomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

namespace sveltra::test {
namespace {

using os::ErrorKind;


// Converts a UTF-8 path to the wide form that the W calls take, by way of FsPath.
std::wstring Wide(const std::string& utf8) { return FsPath(utf8).wstring(); }

// Tells Wine from Windows by whether ntdll exports wine_get_version. A null module handle counts
// as not Wine.
bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A handle as another program would hold the file: reading, sharing reading
// only, so that nobody may write, rename or delete it meanwhile.
struct HeldOpen {
    // Opening with FILE_SHARE_READ alone denies any other open for writing or deleting while this
    // handle lives. A failed open leaves INVALID_HANDLE_VALUE, which the tests check and the
    // destructor skips.
    explicit HeldOpen(const std::string& path)
        : handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~HeldOpen()
    {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    HANDLE handle;
};

// Each test gets two files and a subfolder. folder_ is an open handle to the test folder, and the
// calls are made relative to it.
class WindowsFiles : public TempDirTest {
protected:
    void SetUp() override
    {
        WriteFileBytes(PathOf("page.htm"), "old bytes");
        WriteFileBytes(PathOf("other.htm"), "other bytes");
        ASSERT_TRUE(std::filesystem::create_directory(FsPath(PathOf("sub"))));
        os::Result<os::Handle> folder = os::OpenFolder(Dir());
        ASSERT_TRUE(folder.ok());
        folder_ = folder.take();
    }

    os::Handle folder_;
};

// The policy above decides by these kinds alone.
TEST_F(WindowsFiles, CallsAnswerWithTheKindOfWhatTheNameHolds)
{
    const os::HandleRef f = folder_;
    struct Case {
        const char* call;
        std::function<std::string()> run;
        const char* expected;
    };
    // Unlike POSIX, names match in any case, and ".." inside a folder path that stays beneath the
    // folder opens. "C:" is taken as a plain name beneath the folder, so it is NotFound rather
    // than the drive.
    const Case cases[] = {
        {"open a file", [&] { return Outcome(os::OpenFileIn(f, "page.htm", os::Access::Read)); }, "ok"},
        {"open a file, other case", [&] { return Outcome(os::OpenFileIn(f, "PAGE.HTM", os::Access::Read)); }, "ok"},
        {"open a missing name", [&] { return Outcome(os::OpenFileIn(f, "none.htm", os::Access::Read)); }, "NotFound"},
        {"open a folder for writing", [&] { return Outcome(os::OpenFileIn(f, "sub", os::Access::Write)); }, "IsFolder"},
        {"create over a file", [&] { return Outcome(os::CreateFileIn(f, "page.htm", 0600, os::Access::Write)); }, "Exists"},
        {"open a folder", [&] { return Outcome(os::OpenFolderIn(f, "sub", os::Follow::No)); }, "ok"},
        {"open a folder by a path with '..'", [&] { return Outcome(os::OpenFolderIn(f, "sub/../sub", os::Follow::No)); }, "ok"},
        {"open a file as a folder", [&] { return Outcome(os::OpenFolderIn(f, "page.htm", os::Follow::No)); }, "NotFolder"},
        {"open a missing folder", [&] { return Outcome(os::OpenFolderIn(f, "none", os::Follow::No)); }, "NotFound"},
        // A drive's name is one name beneath the folder, never its way out.
        {"open a drive's name as a folder", [&] { return Outcome(os::OpenFolderIn(f, "C:", os::Follow::No)); }, "NotFound"},
        {"stat a drive's name", [&] { return Outcome(os::StatIn(f, "C:", os::Follow::No)); }, "NotFound"},
        {"make a folder over a file", [&] { return Outcome(os::MakeFolder(f, "page.htm")); }, "Exists"},
        {"stat a missing name", [&] { return Outcome(os::StatIn(f, "none.htm", os::Follow::No)); }, "NotFound"},
        {"remove a missing name", [&] { return Outcome(os::Remove(f, "none.htm")); }, "NotFound"},
        {"rename a missing name", [&] { return Outcome(os::Rename(f, "none.htm", "x.htm")); }, "NotFound"},
        {"rename onto a taken name without replacing",
         [&] { return Outcome(os::RenameNoReplace(f, "other.htm", "page.htm")); }, "Exists"},
    };
    // The cases run in table order. The listing after them shows that none created or changed a
    // name.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.call;
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "sub"}));
    EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "old bytes");
    // The system's own words, without the full stop the callers add.
    const std::string text = os::ErrorText(os::StatIn(f, "none.htm", os::Follow::No).status());
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.');
}

TEST_F(WindowsFiles, IdentityIsTheVolumeAndFileIndexAndListingSaysWhatEachNameIs)
{
    const os::Result<os::FileInfo> byName = os::StatIn(folder_, "page.htm", os::Follow::No);
    const os::Result<os::FileInfo> byPath = os::StatPath(PathOf("page.htm"), os::Follow::Yes);
    const os::Result<os::FileInfo> other = os::StatIn(folder_, "other.htm", os::Follow::No);
    ASSERT_TRUE(byName && byPath && other);
    // The same file reached by handle-relative name and by path gives one identity; another file
    // gives a different one.
    EXPECT_EQ(byName->id, byPath->id);
    EXPECT_NE(byName->id, other->id);
    EXPECT_EQ(byName->size, 9u);
    EXPECT_EQ(byName->links, 1u);
    EXPECT_TRUE(byName->IsRegular());
    // The time must be seconds counted from 1970, converted from the system's own time base.
    EXPECT_GT(byName->modified.seconds, 1600000000); // since 1970, not 1601

    os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder_);
    ASSERT_TRUE(entries);
    // The three entries the fixture made. On this system every entry must carry its kind.
    ASSERT_EQ(entries->size(), 3u);
    for (const os::FolderEntry& entry : *entries) {
        ASSERT_TRUE(entry.kind) << entry.name;
        EXPECT_EQ(*entry.kind, entry.name == "sub" ? os::FileKind::Folder : os::FileKind::Regular) << entry.name;
        // The listing's index is the one Stat gives: journals are matched by it.
        EXPECT_EQ(entry.index, os::StatIn(folder_, entry.name, os::Follow::No)->id.index) << entry.name;
    }
}

// The file list and the folder list leave out what the system hides, as
// Linux leaves out dot names.
TEST_F(WindowsFiles, NamesMarkedHiddenOrSystemAreLeftOutOfListings)
{
    WriteFileBytes(PathOf("hidden.htm"), "h");
    WriteFileBytes(PathOf("system.htm"), "s");
    ASSERT_TRUE(std::filesystem::create_directory(FsPath(PathOf("hidden folder"))));
    ASSERT_TRUE(::SetFileAttributesW(Wide(PathOf("hidden.htm")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(::SetFileAttributesW(Wide(PathOf("system.htm")).c_str(), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(::SetFileAttributesW(Wide(PathOf("hidden folder")).c_str(),
                                     FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));

    std::vector<std::string> listed;
    for (const ListedFile& file : ListMatchingFiles(Dir(), "*.htm")) listed.push_back(file.name);
    // The file listing omits hidden and system files outright.
    EXPECT_EQ(listed, (std::vector<std::string>{"other.htm", "page.htm"}));

    os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder_);
    ASSERT_TRUE(entries);
    // ListFolder keeps these entries but flags them. The hidden flag must be set exactly for the
    // three marked names.
    for (const os::FolderEntry& entry : *entries) {
        const bool marked = entry.name == "hidden.htm" || entry.name == "system.htm" || entry.name == "hidden folder";
        EXPECT_EQ(entry.hidden, marked) << entry.name;
    }
}

TEST_F(WindowsFiles, ALockIsHeldAgainstOtherHandlesAndBlocksNoReadingOrFlushing)
{
    os::Result<os::Handle> first = os::OpenFileIn(folder_, "page.htm", os::Access::Read);
    os::Result<os::Handle> second = os::OpenFileIn(folder_, "page.htm", os::Access::ReadWrite);
    ASSERT_TRUE(first && second);
    // The lock is held per handle: a second handle to the same file is refused with InUse, yet it
    // can still read and write.
    EXPECT_TRUE(os::TryLock(*first).ok());
    EXPECT_EQ(os::TryLock(*second).kind, ErrorKind::InUse);
    char bytes[9] = {};
    ASSERT_TRUE(os::ReadAt(*second, 0, bytes, sizeof bytes).ok());
    EXPECT_EQ(std::string(bytes, sizeof bytes), "old bytes");
    ASSERT_TRUE(os::WriteAt(*second, 9, "!").ok());
    // Assigning an empty Handle closes the first one and releases its lock, so the second handle
    // can now take it.
    first = os::Handle();
    EXPECT_TRUE(os::TryLock(*second).ok()); // held until its handle closed
    EXPECT_TRUE(os::Flush(*second).ok());
    EXPECT_TRUE(os::FlushFolder(folder_).ok());
    EXPECT_TRUE(os::Flush(folder_).ok());
}

TEST_F(WindowsFiles, TheReadOnlyAttributeIsTheReadOnlyRule)
{
    ASSERT_TRUE(::SetFileAttributesW(Wide(PathOf("page.htm")).c_str(), FILE_ATTRIBUTE_READONLY));
    const os::Result<os::FileInfo> info = os::StatIn(folder_, "page.htm", os::Follow::No);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->ReadOnly());
    // MayWrite follows the attribute: it is refused for page.htm and granted for other.htm.
    EXPECT_FALSE(os::MayWrite(folder_, "page.htm"));
    EXPECT_TRUE(os::MayWrite(folder_, "other.htm"));
    // The save must fail with this exact message and leave neither changed bytes nor any extra
    // name.
    EXPECT_THROW_MSG(ReplaceFileContent(PathOf("page.htm"), "new"), EFCreateError, "Cannot create file " + PathOf("page.htm"));
    EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "old bytes");
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "sub"}));
    // The attribute is cleared before the test ends; the system refuses to delete a file marked
    // read-only.
    ASSERT_TRUE(::SetFileAttributesW(Wide(PathOf("page.htm")).c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST_F(WindowsFiles, AFileAnotherProgramHoldsOpenKeepsItsBytesAndTheSaveSaysWhy)
{
    const HeldOpen held(PathOf("page.htm"));
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    // Replacing a name another program holds open answers AccessDenied, and the status keeps the
    // system code ERROR_SHARING_VIOLATION.
    const os::IoStatus renamed = os::Rename(folder_, "other.htm", "page.htm");
    EXPECT_EQ(renamed.kind, ErrorKind::AccessDenied);
    EXPECT_EQ(static_cast<DWORD>(renamed.code), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    try {
        ReplaceFileContent(PathOf("page.htm"), "new");
        ADD_FAILURE() << "saved a file another program holds";
    } catch (const EFCreateError& error) {
        // The save's error names the path it could not write and carries the sharing-violation
        // code.
        EXPECT_EQ(error.path(), PathOf("page.htm"));
        EXPECT_EQ(static_cast<DWORD>(error.reason().code), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "old bytes");
    EXPECT_EQ(ReadFileBytes(PathOf("other.htm")), "other bytes");
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "sub"}));
}

TEST_F(WindowsFiles, ASaveReplacesTheFileThisProgramHoldsOpenAndLeavesNothingBeside)
{
    const os::FileInfo before = *os::StatIn(folder_, "page.htm", os::Follow::No);
    {
        // The save runs while this program's own read handle is still open on the file.
        PinnedFile file = PinnedFile::OpenNamed(PathOf("page.htm"));
        EXPECT_EQ(file.Read(), "old bytes");
        SaveFile(file, "new bytes!"); // the read handle stays open meanwhile
        EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "new bytes!");
        // The old file, still open, still reads as it was.
        char old[9] = {};
        // The handle opened before the save still reads the old bytes, so the save wrote a new
        // file rather than writing over the open one.
        ASSERT_TRUE(os::ReadAt(file.ReadHandle(), 0, old, sizeof old).ok());
        EXPECT_EQ(std::string(old, sizeof old), "old bytes");
    }
    const os::FileInfo after = *os::StatIn(folder_, "page.htm", os::Follow::No);
    // A new identity under the same name, and no leftover temporary or journal name in the folder.
    EXPECT_NE(after.id, before.id); // a new file took the name, not a rewrite in place
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "sub"}));
}

TEST_F(WindowsFiles, AFileWithASecondNameIsRewrittenInPlaceBehindAJournalThatGoes)
{
    // A second name makes two links to one file. Replacing it by a new file would split the names
    // apart, so the save writes in place instead.
    ASSERT_TRUE(::CreateHardLinkW(Wide(PathOf("second.htm")).c_str(), Wide(PathOf("page.htm")).c_str(), nullptr));
    const os::FileInfo before = *os::StatIn(folder_, "page.htm", os::Follow::No);
    EXPECT_EQ(before.links, 2u);
    ReplaceFileContent(PathOf("page.htm"), "new");
    // The identity stays the same, the other name sees the new bytes, and the folder holds only
    // the names it held before the save.
    EXPECT_EQ(ReadFileBytes(PathOf("second.htm")), "new"); // both names see it: the same file
    EXPECT_EQ(os::StatIn(folder_, "page.htm", os::Follow::No)->id, before.id);
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "second.htm", "sub"}));
}

TEST_F(WindowsFiles, ASaveKeepsAttributesAndCreationTime)
{
    const std::wstring page = Wide(PathOf("page.htm"));
    // The hidden and archive attributes are set before the save, and the old identity is kept to
    // prove that a new file took the name.
    ASSERT_TRUE(::SetFileAttributesW(page.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    WIN32_FILE_ATTRIBUTE_DATA before{};
    ASSERT_TRUE(::GetFileAttributesExW(page.c_str(), GetFileExInfoStandard, &before));
    const os::FileId oldId = os::StatIn(folder_, "page.htm", os::Follow::No)->id;
    ::Sleep(20);
    ReplaceFileContent(PathOf("page.htm"), "new");
    WIN32_FILE_ATTRIBUTE_DATA after{};
    ASSERT_TRUE(::GetFileAttributesExW(page.c_str(), GetFileExInfoStandard, &after));
    EXPECT_NE(os::StatIn(folder_, "page.htm", os::Follow::No)->id, oldId);
    // Hidden carries over to the new file; read-only is not set.
    EXPECT_EQ(after.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD{FILE_ATTRIBUTE_HIDDEN});
    // Wine keeps no creation time of its own on Linux file systems.
    if (!UnderWine()) {
        EXPECT_EQ(CompareFileTime(&after.ftCreationTime, &before.ftCreationTime), 0);
    }
    EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "new");
}

TEST_F(WindowsFiles, TemporaryFilesAreGoneWithTheirHandleUntilTheyTakeAName)
{
    os::FolderHints hints;
    // Read-only bits too (the result of a read-only input): a read-only
    // file could not be marked for deletion.
    for (const std::uint32_t permissions : {0644u, 0444u}) {
        // A read-only temporary file, made from a read-only input, must still be marked for
        // deletion. Neither kind leaves a name once dropped.
        os::Result<TempFile> dropped = TempFile::Create(folder_, hints, "page.htm", permissions);
        ASSERT_TRUE(dropped) << permissions;
        EXPECT_TRUE(dropped->Unnamed());
        dropped->Write("half");
    }
    // Unnamed files worked here, so the hint to avoid them is still off.
    EXPECT_FALSE(hints.noUnnamedFiles.load());
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"other.htm", "page.htm", "sub"}));

    os::Result<TempFile> temp = TempFile::Create(folder_, hints, "page.htm", 0644);
    ASSERT_TRUE(temp);
    temp->Write("new bytes");
    // Naming the file gives a name that decodes to this process's id. Once flushed, it is renamed
    // over page.htm.
    ASSERT_TRUE(temp->GiveName().ok());
    EXPECT_EQ(TemporaryNameProcess(temp->TemporaryName()), os::ProcessId());
    ASSERT_TRUE(temp->Flush().ok());
    ASSERT_TRUE(temp->RenameOver("page.htm").ok());
    EXPECT_EQ(ReadFileBytes(PathOf("page.htm")), "new bytes");

    os::Result<TempFile> fresh = TempFile::Create(folder_, hints, "fresh.htm", 0644);
    ASSERT_TRUE(fresh);
    fresh->Write("fresh");
    // A file placed at a free name leaves only that one new entry beside the fixture's three.
    ASSERT_TRUE(fresh->PutAt("fresh.htm", true).ok());
    EXPECT_EQ(ReadFileBytes(PathOf("fresh.htm")), "fresh");
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"fresh.htm", "other.htm", "page.htm", "sub"}));
}

// Names beyond the ANSI code page, paths beyond MAX_PATH, "\" between names.
TEST_F(WindowsFiles, CyrillicNamesLongPathsAndBackslashesReachTheSameFile)
{
    std::string folder = Dir();
    std::vector<std::string> made;
    // Folders are nested until the path passes 300 characters, each with a Cyrillic name and 40
    // 'x's. The final path is beyond MAX_PATH.
    for (int i = 0; folder.size() < 300; ++i) {
        folder += "/Папка-" + std::to_string(i) + "-" + std::string(40, 'x');
        ASSERT_TRUE(os::MakeFolderAt(folder).ok()) << folder;
        made.push_back(folder);
    }
    const std::string path = folder + "/Страница.htm";
    ASSERT_GT(path.size(), 300u);
    WriteFileBytes(path, "<p>  a  </p>");
    std::string backslashed = path;
    // The same path with every '/' turned into '\', which must reach the same file for reading and
    // for saving.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');

    EXPECT_EQ(ReadWholeFile(backslashed), "<p>  a  </p>");
    ReplaceFileContent(backslashed, "<p> a </p>");
    EXPECT_EQ(ReadFileBytes(path), "<p> a </p>");

    // Resolving the backslashed path gives the same file identity, written with '/' only.
    const os::Result<std::string> real = os::RealPath(backslashed);
    ASSERT_TRUE(real);
    EXPECT_EQ(os::StatPath(*real, os::Follow::Yes)->id, os::StatPath(path, os::Follow::Yes)->id);
    EXPECT_EQ(real->find('\\'), std::string::npos) << *real;
    {
        const os::Result<os::Handle> opened = os::OpenFolder(folder);
        ASSERT_TRUE(opened);
        const os::Result<std::vector<os::FolderEntry>> listed = os::ListFolder(*opened);
        // Listing the deepest folder gives its one file back with the Cyrillic name intact.
        ASSERT_TRUE(listed && listed->size() == 1);
        EXPECT_EQ(listed->front().name, "Страница.htm");
    }

    // The standard library's removal stops at MAX_PATH.
    EXPECT_TRUE(::DeleteFileW(Wide(path).c_str()));
    // The folders are removed deepest first, since a folder must be empty before it can go.
    for (auto it = made.rbegin(); it != made.rend(); ++it) EXPECT_TRUE(::RemoveDirectoryW(Wide(*it).c_str())) << *it;
}

TEST(WindowsMasks, NamesFoldAsWindowsFoldsThemWhateverTheLocale)
{
    // The C library's "C" locale folds ASCII only.
    EXPECT_TRUE(WildcardPattern("СТРАНИЦА.*").Matches("страница.htm"));
    EXPECT_TRUE(WildcardPattern("ÄÖÜ*").Matches("äöü.htm"));
}

TEST(WindowsProcess, AGoneProcessIsToldFromALiveOne)
{
    EXPECT_TRUE(os::ProcessAlive(os::ProcessId()));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::wstring command = L"cmd.exe /c exit 0";
    // The child runs cmd.exe and exits at once. The test waits for it, then closes both of its
    // handles.
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &child));
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess); // the id is free once no handle holds the process
    // With no handle left on the child, its id must no longer count as a live process.
    EXPECT_FALSE(os::ProcessAlive(child.dwProcessId));
}

} // namespace
} // namespace sveltra::test
