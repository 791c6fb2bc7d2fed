// sveltra-cli run as a program: its streams, its files and its exit status.

#include "TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace sveltra {
namespace {

using namespace std::string_literals;
using testing::TempTree;

const std::string kUsage = "Usage: sveltra-cli [--actions LIST] [--keep LIST] [--mask MASK] [--verbose] PATH...\n";

struct Outcome {
    int status = -1; // exit status; -1 when the program died of a signal
    std::string out, err;
};

// Runs the built program with `args`, feeding `input` on stdin, in a fixed
// locale so system messages read as std::strerror gives them here.
Outcome RunCli(const std::vector<std::string>& args, std::string_view input = {})
{
    TempTree io;
    io.write("in", input);
    const std::string in = io.path("in"), out = io.path("out"), err = io.path("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    std::vector<std::string> argStrings{SVELTRA_CLI_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) envStrings.emplace_back(*e);
    envStrings.emplace_back("LC_ALL=C.UTF-8");
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    Outcome outcome;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "posix_spawn: " << std::strerror(spawned);
        return outcome;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = io.read("out");
    outcome.err = io.read("err");
    return outcome;
}

TEST(CliProgram, UsageErrorsExitWithTwoAndTheSynopsis)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "sveltra-cli: no path given.\n"},
        {{"--bogus", "x.htm"}, "sveltra-cli: unknown option '--bogus'\n"},
        {{"--actions", "trim,bogus", "x.htm"}, "sveltra-cli: unknown action list 'trim,bogus'\n"},
        {{"x.htm", "--mask"}, "sveltra-cli: option --mask needs a mask.\n"},
        {{"--keep", "pre,pres", "x.htm"},
         "sveltra-cli: unknown region 'pres' in --keep (known: pre, textarea, script, style, conditional, ssi, "
         "noindex, all)\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, c.message + kUsage + "Try 'sveltra-cli --help' for more information.\n");
    }
}

TEST(CliProgram, HelpAndVersionGoToStandardOutput)
{
    const Outcome help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, kUsage.size()), kUsage);
    EXPECT_NE(help.out.find("--actions LIST"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Outcome version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "sveltra-cli 1.1\n");
    EXPECT_EQ(version.err, "");
}

TEST(CliProgram, DashFiltersStandardInputThroughTheChosenActions)
{
    // Every action leaves its own trace on this text; the NUL must survive.
    const std::string input = " a\t\tb \r\n<!--x-->\r\n\r\nc\0d\n"s;
    const struct {
        std::string actions;
        std::string expected;
    } cases[] = {
        {"none", " a\t\tb \r\n<!--x-->\r\n\r\nc\0d\r\n"s},
        {"trim", "a\t\tb\r\n<!--x-->\r\n\r\nc\0d\r\n"s},
        {"spaces", " a b \r\n<!--x-->\r\n\r\nc\0d\r\n"s},
        {"comments", " a\t\tb \r\n\r\n\r\nc\0d\r\n"s},
        {"empty", " a\t\tb \r\n<!--x-->\r\nc\0d\r\n"s},
        {"join", " a\t\tb  <!--x-->  c\0d \r\n"s},
        {"comments,empty", " a\t\tb \r\nc\0d\r\n"s},
        {"", "a b\r\nc\0d\r\n"s}, // the default: all but join
        {"join,empty,comments,spaces,trim", "a b c\0d \r\n"s},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-"};
        if (!c.actions.empty()) args = {"--actions", c.actions, "-"};
        const Outcome r = RunCli(args, input);
        EXPECT_EQ(r.status, 0) << c.actions;
        EXPECT_EQ(r.out, c.expected) << c.actions;
        EXPECT_EQ(r.err, "") << c.actions;
    }
}

TEST(CliProgram, KeepLeavesRegionsAloneInFilesAndOnStandardInput)
{
    const std::string page = "<p>  a  </p>\n<pre>\n  b  \n\n</pre>\n<script>x = 1 // c\ny()</script>\n";
    const std::string kept = "<p> a </p> <pre>\r\n  b  \r\n\r\n</pre> <script>x = 1 // c\r\ny()</script> \r\n";
    TempTree t;
    t.write("a.htm", page);
    t.write("b.htm", page);

    Outcome r = RunCli({"--keep=all", "--actions", "trim,spaces,comments,empty,join", t.path("a.htm"), "-"}, page);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kept);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("a.htm"), kept);

    // Without --keep the page is joined as before.
    r = RunCli({"--actions", "trim,spaces,comments,empty,join", t.path("b.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(t.read("b.htm"), "<p> a </p><pre> b </pre><script>x = 1 // c y()</script> \r\n");
}

TEST(CliProgram, FolderPathOptimizesTheFilesTheMaskLists)
{
    TempTree t;
    for (const char* name : {"a.htm", "B.HTML", "c.txt", ".hidden.htm"}) t.write(name, " x ");
    t.folder("sub.htm");
    t.write("sub.htm/in.htm", " x ");

    Outcome r = RunCli({t.root()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(t.read("a.htm"), "x\r\n");
    EXPECT_EQ(t.read("B.HTML"), "x\r\n");
    EXPECT_EQ(t.read("c.txt"), " x ");
    EXPECT_EQ(t.read(".hidden.htm"), " x ");
    EXPECT_EQ(t.read("sub.htm/in.htm"), " x ");

    r = RunCli({"--actions", "none", "--mask", "*.TXT;none.*", t.root() + "/"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(t.read("c.txt"), " x \r\n");
    EXPECT_EQ(t.read("a.htm"), "x\r\n");
}

TEST(CliProgram, ReadOnlyFileInTheMiddleOfAFolderFailsAloneWithExitOne)
{
    TempTree t;
    t.write("a.htm", " x ");
    t.write("b.htm", " x ", 0444);
    t.write("c.htm", " x ");

    const Outcome r = RunCli({t.root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "sveltra-cli: Cannot create file " + t.path("b.htm") + ".\n");
    EXPECT_EQ(t.read("a.htm"), "x\r\n");
    EXPECT_EQ(t.read("b.htm"), " x ");
    EXPECT_EQ(t.read("c.htm"), "x\r\n");
}

TEST(CliProgram, MissingPathAndFifoAreReportedAndTheOtherFilesDone)
{
    TempTree t;
    t.write("a.htm", " x ");
    t.fifo("pipe.htm");
    t.write("c.htm", " x ");

    const Outcome r = RunCli({t.path("a.htm"), t.path("missing"), t.path("pipe.htm"), t.path("c.htm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "sveltra-cli: " + t.path("missing") + ": " + std::strerror(ENOENT) + ".\n" +
                         "sveltra-cli: Cannot open file " + t.path("pipe.htm") + ".\n");
    EXPECT_EQ(t.read("a.htm"), "x\r\n");
    EXPECT_EQ(t.read("c.htm"), "x\r\n");
}

TEST(CliProgram, VerboseReportsEachSizeBeforeAndAfterAndATotal)
{
    TempTree t;
    t.write("a.htm", "  a  \n\n");     // 7 bytes -> "a\r\n"
    t.write("b.htm", "<!-- c -->b"); // 11 bytes -> "b\r\n"

    const Outcome r = RunCli({"--verbose", t.path("a.htm"), t.path("b.htm"), "-", t.path("gone")}, "x");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "x\r\n");
    EXPECT_EQ(r.err, t.path("a.htm") + ": 7 -> 3 bytes\n" + t.path("b.htm") + ": 11 -> 3 bytes\n" +
                         "-: 1 -> 3 bytes\n" + "sveltra-cli: " + t.path("gone") + ": " + std::strerror(ENOENT) +
                         ".\n" + "total: 3 files, 19 -> 9 bytes, 1 failed\n");
    EXPECT_EQ(t.read("a.htm"), "a\r\n");
    EXPECT_EQ(t.read("b.htm"), "b\r\n");

    const Outcome one = RunCli({"--verbose", "--actions", "none", t.path("a.htm")});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, t.path("a.htm") + ": 3 -> 3 bytes\ntotal: 1 file, 3 -> 3 bytes\n");
}

} // namespace
} // namespace sveltra
