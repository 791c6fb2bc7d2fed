// sveltra-cli.exe run as a program on Windows: arguments beyond the ANSI
// code page, binary standard streams, "\" in paths and masks, drives and
// their current folders, names that differ only in case, read-only inputs,
// a file another program holds open during a run, messages on a console,
// and links that wine shows as plain files.

#include "TestSupport.h"
#include "files/SystemFiles.h"
#include "files/WindowsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace sveltra {
namespace {

using namespace std::string_literals;
using test::FsPath;
using test::TempTree;

struct Outcome {
    DWORD status = 0xFFFFFFFF;
    std::string out, err;
};

std::wstring Wide(const std::string& utf8) { return FsPath(utf8).wstring(); }

bool UnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The system's words for a code, as the program gives them after a colon.
std::string ReasonOf(DWORD code) { return os::ErrorText({os::ErrorKind::Other, static_cast<int>(code)}); }

std::string WithBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

HANDLE InheritedFile(const std::wstring& path, bool write)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts `command` with the given standard handles (inherited) in `folder`
// (the test's own when empty) and waits for it; its exit status, and its
// process id in `pid` when given.
DWORD RunProcess(std::wstring command, HANDLE in, HANDLE out, HANDLE err, const std::string& folder = "",
                 DWORD flags = CREATE_NO_WINDOW, DWORD* pid = nullptr)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    const std::wstring current = folder.empty() ? std::wstring() : Wide(folder);
    PROCESS_INFORMATION child{};
    DWORD status = 0xFFFFFFFF;
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr,
                         current.empty() ? nullptr : current.c_str(), &startup, &child)) {
        ::WaitForSingleObject(child.hProcess, INFINITE);
        ::GetExitCodeProcess(child.hProcess, &status);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
        if (pid != nullptr) *pid = child.dwProcessId;
    } else {
        ADD_FAILURE() << "cannot start " << os::Utf8FromWide(command) << ": " << ::GetLastError();
    }
    return status;
}

std::wstring CliCommand(const std::vector<std::string>& args)
{
    std::wstring command = Quoted(os::WideFromUtf8(SVELTRA_CLI_PATH));
    for (const std::string& arg : args) command += L" " + Quoted(os::WideFromUtf8(arg));
    return command;
}

// Runs the program with `args`, `input` on its standard input, in `folder`
// (the test's own when empty); its standard output and error are files, so
// that they are read as the bytes written.
Outcome RunCli(const std::vector<std::string>& args, const std::string& input = "", const std::string& folder = "")
{
    TempTree streams;
    streams.write("in", input);
    const HANDLE in = InheritedFile(Wide(streams.path("in")), false);
    const HANDLE out = InheritedFile(Wide(streams.path("out")), true);
    const HANDLE err = InheritedFile(Wide(streams.path("err")), true);
    Outcome outcome;
    outcome.status = RunProcess(CliCommand(args), in, out, err, folder);
    for (HANDLE h : {in, out, err}) ::CloseHandle(h);
    outcome.out = streams.read("out");
    outcome.err = streams.read("err");
    return outcome;
}

TEST(WindowsCli, StandardStreamsCarryBytesAsTheyAre)
{
    // A Ctrl-Z byte ended text-mode input; text-mode output wrote "\r\r\n"
    // for the window's line ends.
    const std::string input = " a\t\tb \r\nc\x1A" "d\n\0e\n"s;
    const Outcome none = RunCli({"--actions", "none", "--line-ends", "crlf", "-"}, input);
    EXPECT_EQ(none.status, 0u);
    EXPECT_EQ(test::Notation(none.out), test::Notation(" a\t\tb \r\nc\x1A" "d\r\n\0e\r\n"s));
    EXPECT_EQ(none.err, "");
    const Outcome all = RunCli({"--line-ends", "crlf", "-"}, input);
    EXPECT_EQ(test::Notation(all.out), test::Notation("a b\r\nc\x1A" "d\r\ne\r\n"s)); // a NUL trims as a space
}

TEST(WindowsCli, CyrillicArgumentsAndBackslashPathsReachTheirFiles)
{
    TempTree t;
    t.folder("Папка");
    t.folder("Папка/вложенная");
    t.write("Папка/Страница один.htm", " x ");
    t.write("Папка/вложенная/in.htm", " x ");
    t.write("Папка/вложенная/in.txt", " x ");

    // One named file, written with "\" between names.
    Outcome r = RunCli({"--verbose", WithBackslashes(t.path("Папка/Страница один.htm"))});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(t.read("Папка/Страница один.htm"), "x");
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("/Папка/Страница один.htm: 3 -> 1 bytes\n"), std::string::npos) << r.err;

    // A mask piece with a folder part, "\" included, and -o to a "\" path.
    r = RunCli({"--mask", "вложенная\\*.TXT", "-o", WithBackslashes(t.path("вывод")), WithBackslashes(t.path("Папка"))});
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(t.read("Папка/вложенная/in.txt"), " x ");
    EXPECT_EQ(t.read("Папка/вложенная/in.htm"), " x ");
    EXPECT_EQ(test::FolderEntries(t.path("вывод/вложенная")), (std::vector<std::string>{"in.txt"}));
    EXPECT_EQ(t.read("вывод/вложенная/in.txt"), "x");

}

TEST(WindowsCli, MaskPiecesNamingADriveAreUsageErrors)
{
    TempTree t;
    t.write("in.htm", " x ");
    const std::string whole = t.path("*.htm");
    // Each as given, then as the message shows it.
    const std::pair<std::string, std::string> pieces[] = {
        {WithBackslashes(whole), whole},
        {"Z:*.htm", "Z:*.htm"},
        {"C:..\\*.htm", "C:../*.htm"},
        {"*.txt;Z:\\x\\*.htm", "Z:/x/*.htm"},
    };
    for (const auto& [given, shown] : pieces) {
        const Outcome r = RunCli({"--mask", given, t.root()});
        EXPECT_EQ(r.status, 2u) << given;
        EXPECT_EQ(r.err.rfind("sveltra-cli: mask piece '" + shown + "' reaches outside the folder", 0), 0u) << r.err;
    }
    EXPECT_EQ(t.read("in.htm"), " x ");
}

TEST(WindowsCli, ADriveAloneMeansThatDrivesCurrentFolder)
{
    TempTree t;
    t.folder("sub");
    t.write("sub/a.htm", " a ");
    const std::string drive = t.root().substr(0, 2);
    ASSERT_EQ(drive[1], ':') << t.root();

    Outcome r = RunCli({"--verbose", drive}, "", t.path("sub"));
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(t.read("sub/a.htm"), "a");
    EXPECT_NE(r.err.find("/sub/a.htm: 3 -> 1 bytes\n"), std::string::npos) << r.err;

    // A name right after the drive is in that folder too, and keeps its own
    // name below an output folder.
    t.write("sub/c.htm", " c ");
    r = RunCli({"-o", t.path("out"), drive + "c.htm"}, "", t.path("sub"));
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(test::FolderEntries(t.path("out")), (std::vector<std::string>{"c.htm"}));
    EXPECT_EQ(t.read("out/c.htm"), "c");
    EXPECT_EQ(t.read("sub/c.htm"), " c ");
}

TEST(WindowsCli, OutputsWhoseNamesDifferOnlyInCaseClashAsOneFile)
{
    TempTree t;
    t.folder("d1");
    t.folder("d2");
    t.write("d1/a.htm", " first ");
    t.write("d2/A.HTM", " second ");
    const struct {
        std::vector<std::string> inputs;
        std::string second; // the input that fails
    } cases[] = {
        {{WithBackslashes(t.path("d1/a.htm")), WithBackslashes(t.path("d2/A.HTM"))}, t.path("d2/A.HTM")},
        {{t.path("d1"), t.path("d2")}, t.path("d2/A.HTM")},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string out = t.path("out" + std::to_string(i));
        std::vector<std::string> args = {"--mask", "*.htm", "-o", out};
        args.insert(args.end(), cases[i].inputs.begin(), cases[i].inputs.end());
        const Outcome r = RunCli(args);
        EXPECT_EQ(r.status, 1u) << i;
        EXPECT_EQ(r.err.rfind("sveltra-cli: " + cases[i].second + ": " + out + "/A.HTM already holds the result of another input", 0), 0u)
            << r.err;
        EXPECT_EQ(test::FolderEntries(out), (std::vector<std::string>{"a.htm"})) << i;
        EXPECT_EQ(t.read("out" + std::to_string(i) + "/a.htm"), "first") << i;
    }
}

TEST(WindowsCli, AReadOnlyInputHasItsOutputWrittenAndNoTemporaryStays)
{
    TempTree t;
    t.folder("in");
    t.write("in/a.htm", " x ");
    ASSERT_TRUE(::SetFileAttributesW(Wide(t.path("in/a.htm")).c_str(), FILE_ATTRIBUTE_READONLY));
    // Twice: the second run replaces the output the first one wrote.
    for (const std::string& input : {t.path("in/a.htm"), t.path("in")}) {
        const Outcome r = RunCli({"-o", t.path("out"), input});
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::FolderEntries(t.path("out")), (std::vector<std::string>{"a.htm"}));
        EXPECT_EQ(t.read("out/a.htm"), "x");
    }
    EXPECT_EQ(t.read("in/a.htm"), " x ");
    ::SetFileAttributesW(Wide(t.path("in/a.htm")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsCli, AFileAnotherProgramHoldsOpenFailsAloneAndKeepsItsBytes)
{
    TempTree t;
    t.write("a.htm", " x ");
    t.write("b.htm", " x ");
    t.write("c.htm", " x ");
    HANDLE held = ::CreateFileW(Wide(t.path("b.htm")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Outcome r = RunCli({t.root()});
    ::CloseHandle(held);
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.out, "");
    // The system's reason, the sharing violation, after the path.
    EXPECT_EQ(r.err.rfind("sveltra-cli: Cannot create file " + t.path("b.htm") + ": " + ReasonOf(ERROR_SHARING_VIOLATION), 0), 0u)
        << r.err;
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("b.htm"), " x ");
    EXPECT_EQ(t.read("c.htm"), "x");
    EXPECT_EQ(test::FolderEntries(t.root()), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
}

// A hard-linked file is rewritten in place behind its journal, which proves
// the file by its identity and creation time. One cut short is put back by
// the next run; under wine, whose creation time is the change time, nothing
// tells the file from a new one under the same number, so it is named,
// kept, and the file left alone.
TEST(WindowsCli, InterruptedRewriteInPlaceIsPutBackWhereTheFileCanBeProven)
{
    TempTree t;
    t.folder("d");
    t.write("d/a.htm", "  old    text  \n");
    ASSERT_TRUE(::CreateHardLinkW(Wide(t.path("d/a.txt")).c_str(), Wide(t.path("d/a.htm")).c_str(), nullptr));
    const std::string journal = test::InterruptRewrite(t.path("d/a.htm"), "HALF");
    ASSERT_EQ(t.read("d/a.htm").substr(0, 4), "HALF");
    const Outcome r = RunCli({t.path("d")});
    if (UnderWine()) {
        EXPECT_EQ(r.status, 1u);
        EXPECT_EQ(r.err, "sveltra-cli: " + t.path("d/a.htm") +
                             ": not restored after an interrupted rewrite, its old bytes are in " + journal + "\n");
        EXPECT_EQ(t.read("d/a.htm"), "HALFd    text  \n");
        return;
    }
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_EQ(r.err, t.path("d/a.htm") + ": restored after an interrupted rewrite\n");
    EXPECT_EQ(t.read("d/a.htm"), "old text\n");
    EXPECT_EQ(t.read("d/a.txt"), "old text\n");
    EXPECT_EQ(test::FolderEntries(t.path("d")), (std::vector<std::string>{"a.htm", "a.txt"}));
}

// What a save that moves the old file aside leaves at each step when it is
// killed there (a process id that is gone in the names), and the next run in
// the folder: the file is old or new under its own name, and nothing else is
// left.
TEST(WindowsCli, SaveKilledAroundItsMoveAsideIsOldOrNewAfterTheNextRun)
{
    // A process that has ended: its id is free.
    DWORD ended = 0;
    ASSERT_EQ(RunProcess(Quoted(os::WideFromUtf8(SVELTRA_CLI_PATH)) + L" --version", nullptr, nullptr, nullptr, "",
                         CREATE_NO_WINDOW, &ended),
              0u);
    const std::string gone = std::to_string(ended);

    const std::string old = "  old    text  \n", fresh = "new text\n";
    const struct {
        const char* what;
        bool aside, temporary, named;
        std::string expected, said;
    } steps[] = {
        {"after the old file went aside", true, true, false, old, ": restored after an interrupted rewrite\n"},
        {"after the new file took the name", true, false, true, fresh, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        TempTree t;
        t.folder("d");
        if (step.aside) t.write("d/.a.htm.sveltra-old-" + gone + "-abcdef", old);
        if (step.temporary) t.write("d/.a.htm.sveltra-tmp-" + gone + "-ghijkl", fresh);
        if (step.named) t.write("d/a.htm", fresh);
        const Outcome r = RunCli({"--actions", "none", t.path("d")});
        EXPECT_EQ(r.status, 0u) << r.err;
        EXPECT_EQ(r.err, step.said.empty() ? "" : t.path("d/a.htm") + step.said);
        EXPECT_EQ(test::FolderEntries(t.path("d")), std::vector<std::string>{"a.htm"});
        EXPECT_EQ(t.read("d/a.htm"), step.expected);
    }
}

TEST(WindowsCli, ASaveUnderWineRemovesNothingOutsideTheFolderItWritesIn)
{
    // Wine shows a Unix symbolic link as the plain file it points at; a
    // real Windows shows a reparse point, and links are passed over.
    if (!UnderWine()) GTEST_SKIP() << "only wine hides links";
    TempTree t;
    t.folder("d");
    t.folder("outside");
    t.write("outside/target.htm", " x ");
    t.write("d/page.htm", " p ");
    // Wine neither waits for a Unix program nor gives its exit status: the
    // folder tells when the link is there.
    (void)RunProcess(L"Z:\\bin\\ln -s ../outside/target.htm d/link.htm", nullptr, nullptr, nullptr, t.root());
    for (int wait = 0; wait < 100 && test::FolderEntries(t.path("d")).size() < 2; ++wait) ::Sleep(50);
    ASSERT_EQ(test::FolderEntries(t.path("d")), (std::vector<std::string>{"link.htm", "page.htm"}));

    const Outcome r = RunCli({t.path("d")});
    EXPECT_EQ(t.read("outside/target.htm"), " x ");
    EXPECT_EQ(test::FolderEntries(t.path("outside")), (std::vector<std::string>{"target.htm"}));
    EXPECT_EQ(test::FolderEntries(t.path("d")), (std::vector<std::string>{"link.htm", "page.htm"}));
    EXPECT_EQ(t.read("d/page.htm"), "p");
    EXPECT_EQ(r.status, 1u);
    EXPECT_EQ(r.err.rfind("sveltra-cli: Cannot create file " + t.path("d/link.htm") + ": ", 0), 0u) << r.err;
}

// Under wine a process has a console only when started on a terminal: CTest
// runs this test once more under `script` for one (test_windows_console).
TEST(WindowsConsole, MessagesReachAConsoleAsCharacters)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode) ||
        !::GetConsoleScreenBufferInfo(console, &screen))
        GTEST_SKIP() << "no console";
    const DWORD cells = DWORD(screen.dwSize.X) * DWORD(screen.dwSize.Y);
    DWORD done = 0;
    ASSERT_TRUE(::FillConsoleOutputCharacterW(console, L' ', cells, COORD{0, 0}, &done));
    ASSERT_TRUE(::SetConsoleCursorPosition(console, COORD{0, 0}));

    TempTree t;
    t.folder("Папка");
    t.write("Папка/Страница.htm", " x ");
    TempTree streams;
    streams.write("in", "");
    const HANDLE in = InheritedFile(Wide(streams.path("in")), false);
    const HANDLE out = InheritedFile(Wide(streams.path("out")), true);
    // The program shares this console, its standard error on it.
    const DWORD status = RunProcess(CliCommand({"--verbose", t.path("Папка"), t.path("Нет.htm")}), in, out, console, "", 0);
    ::CloseHandle(in);
    ::CloseHandle(out);
    EXPECT_EQ(status, 1u);

    std::wstring shown(cells, L' ');
    ASSERT_TRUE(::ReadConsoleOutputCharacterW(console, shown.data(), cells, COORD{0, 0}, &done));
    shown.resize(done);
    ::CloseHandle(console);
    const std::wstring saved = os::WideFromUtf8(t.path("Папка/Страница.htm") + ": 3 -> 1 bytes");
    const std::wstring missing = os::WideFromUtf8("sveltra-cli: " + t.path("Нет.htm") + ": ");
    EXPECT_NE(shown.find(saved), std::wstring::npos) << os::Utf8FromWide(shown);
    EXPECT_NE(shown.find(missing), std::wstring::npos) << os::Utf8FromWide(shown);
    EXPECT_EQ(shown.find(L'\uFFFD'), std::wstring::npos) << os::Utf8FromWide(shown);
    EXPECT_EQ(streams.read("out"), "");
}

} // namespace
} // namespace sveltra
