// sveltra-cli.exe run as a program on Windows: arguments beyond the ANSI
// code page, binary standard streams, "\" in paths and masks, and a file
// another program holds open during a run.

#include "TestSupport.h"
#include "files/WindowsText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// Runs the program with `args`, `input` on its standard input; its standard
// output and error are files, so that they are read as the bytes written.
Outcome RunCli(const std::vector<std::string>& args, const std::string& input = "")
{
    TempTree streams;
    streams.write("in", input);
    std::wstring command = Quoted(os::WideFromUtf8(SVELTRA_CLI_PATH));
    for (const std::string& arg : args) command += L" " + Quoted(os::WideFromUtf8(arg));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = InheritedFile(Wide(streams.path("in")), false);
    startup.hStdOutput = InheritedFile(Wide(streams.path("out")), true);
    startup.hStdError = InheritedFile(Wide(streams.path("err")), true);
    Outcome outcome;
    PROCESS_INFORMATION child{};
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                         &startup, &child)) {
        ::WaitForSingleObject(child.hProcess, INFINITE);
        ::GetExitCodeProcess(child.hProcess, &outcome.status);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << SVELTRA_CLI_PATH << ": " << ::GetLastError();
    }
    for (HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) ::CloseHandle(h);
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

    // A piece naming a drive stays beneath the folder: it finds nothing there.
    r = RunCli({"--mask", WithBackslashes(t.path("Папка/вложенная/*.htm")), t.path("вывод")});
    EXPECT_EQ(t.read("Папка/вложенная/in.htm"), " x ");
    EXPECT_EQ(r.err.find("in.htm"), std::string::npos) << r.err;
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
    EXPECT_EQ(r.err.rfind("sveltra-cli: Cannot create file " + t.path("b.htm"), 0), 0u) << r.err;
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("b.htm"), " x ");
    EXPECT_EQ(t.read("c.htm"), "x");
    EXPECT_EQ(test::FolderEntries(t.root()), (std::vector<std::string>{"a.htm", "b.htm", "c.htm"}));
}

bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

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
                             ": not restored after an interrupted rewrite, its old bytes are in " + journal + ".\n");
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
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::wstring command = Quoted(os::WideFromUtf8(SVELTRA_CLI_PATH)) + L" --version";
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                                 &startup, &child));
    ::WaitForSingleObject(child.hProcess, INFINITE);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    const std::string gone = std::to_string(child.dwProcessId);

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

} // namespace
} // namespace sveltra
