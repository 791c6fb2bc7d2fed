// sveltra-cli run as a program: its streams, its files and its exit status.

#include "SveltraVersion.h"
#include "TempTree.h"
#include "TestSupport.h"
#include "optimizer/ActionFlags.h"
#include "optimizer/LineList.h"
#include "optimizer/OptimizeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace sveltra {
namespace {

using namespace std::string_literals;
using test::TempTree;

const std::string kUsage = "Usage: sveltra-cli [--best] [--actions LIST] [--keep LIST] [--savings LIST]\n"
                           "                   [--line-ends auto|lf|crlf] [--mask MASK] [-r] [-o DIR]\n"
                           "                   [--site-root DIR] [--stdin-name PATH] [--check] [--quiet]\n"
                           "                   [--verbose] PATH...\n";

struct Outcome {
    int status = -1; // exit status; -1 when the program died of a signal
    std::string out, err;
};

// The environment without locale settings, in a fixed locale, so system
// messages read as std::strerror gives them here.
std::vector<std::string> FixedLocaleEnvironment()
{
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) envStrings.emplace_back(*e);
    envStrings.emplace_back("LC_ALL=C.UTF-8");
    return envStrings;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs `command` (the program found through PATH), feeding `input` on stdin.
Outcome RunCommand(std::vector<std::string> command, std::string_view input = {})
{
    TempTree io;
    io.write("in", input);
    const std::string in = io.path("in"), out = io.path("out"), err = io.path("err");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    const std::vector<char*> argv = Pointers(command);
    std::vector<std::string> envStrings = FixedLocaleEnvironment();
    const std::vector<char*> envp = Pointers(envStrings);

    Outcome outcome;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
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

// Runs the built program with `args`.
Outcome RunCli(const std::vector<std::string>& args, std::string_view input = {})
{
    std::vector<std::string> command{SVELTRA_CLI_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return RunCommand(std::move(command), input);
}

TEST(CliProgram, UsageErrorsExitWithTwoAndTheSynopsis)
{
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "sveltra-cli: no path given\n"},
        {{"--bogus", "x.htm"}, "sveltra-cli: unknown option '--bogus'\n"},
        {{"--actions", "trim,bogus", "x.htm"},
         "sveltra-cli: unknown action 'bogus' in --actions (known: trim, spaces, comments, empty, join, all, none)\n"},
        {{"x.htm", "--mask"}, "sveltra-cli: option --mask needs a mask\n"},
        {{"--keep", "pre,pres", "x.htm"},
         "sveltra-cli: unknown region 'pres' in --keep (known: pre, textarea, script, style, conditional, ssi, "
         "noindex, spacing, all, none)\n"},
        {{"--site-root", "a", "--site-root=b", "x.htm"}, "sveltra-cli: option --site-root given twice\n"},
        {{"--stdin-name=", "-"}, "sveltra-cli: option --stdin-name needs a path\n"},
    };
    for (const auto& c : cases) {
        const Outcome r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, c.message + kUsage + "Try 'sveltra-cli --help' for more information\n");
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
    EXPECT_EQ(version.out, "sveltra-cli " SVELTRA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(CliProgram, DashFiltersStandardInputThroughTheChosenActions)
{
    // Every action leaves its own trace on this text; the NUL must survive.
    // The window's line ends, so each line end shows where the rules put one.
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
        std::vector<std::string> args{"--keep", "none", "--line-ends", "crlf", "-"};
        if (!c.actions.empty()) args = {"--keep=none", "--actions", c.actions, "--line-ends=crlf", "-"};
        const Outcome r = RunCli(args, input);
        EXPECT_EQ(r.status, 0) << c.actions;
        EXPECT_EQ(r.out, c.expected) << c.actions;
        EXPECT_EQ(r.err, "") << c.actions;
    }
}

TEST(CliProgram, KeepLeavesRegionsAloneInFilesAndOnStandardInput)
{
    const std::string page = "<p>  a  </p>\n<pre>\n  b  \n\n</pre>\n<script>x = 1 // c\ny()</script>\n";
    const std::string kept = "<p>a</p><pre>\n  b  \n\n</pre><script>x = 1 // c\ny()</script>\n";
    TempTree t;
    t.write("a.htm", page);
    t.write("b.htm", page);

    Outcome r = RunCli({"--keep=all", "--actions", "trim,spaces,comments,empty,join", t.path("a.htm"), "-"}, page);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kept);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("a.htm"), kept);

    // Keeping everything is the default; --keep none joins the page as the window does.
    r = RunCli({"--actions", "trim,spaces,comments,empty,join", "-"}, page);
    EXPECT_EQ(r.out, kept);
    r = RunCli({"--keep", "none", "--actions", "trim,spaces,comments,empty,join", t.path("b.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(t.read("b.htm"), "<p> a </p><pre> b </pre><script>x = 1 // c y()</script>\n");
}

// A page built of the pieces where a second pass would take more than the
// first: comments that empty lines or leave spaces behind, and line ends.
std::string RandomCommentPage(std::mt19937& rng)
{
    static const std::vector<std::string> pieces = {
        "<!--", "-->", "<!-->", "<!---->", "<!-- c -->", " ", "  ", "\t", "\n", "\r\n", "\r", "a", "b ",
        "<p>", "</p>", "<pre>", "</pre>", ">", "<", "-", "!",
    };
    std::uniform_int_distribution<std::size_t> count(0, 30), pick(0, pieces.size() - 1);
    std::string page;
    for (std::size_t n = count(rng); n > 0; --n) page += pieces[pick(rng)];
    return page;
}

// Nothing kept and no savings are the window's rules: the command line then
// gives the bytes of the window's one pass (OptimizeFile on the file), even
// where a second pass would take more.
TEST(CliProgram, KeepNoneGivesTheWindowsOnePass)
{
    std::vector<std::string> pages = {
        "<!-- one\ntwo -->   text", "<!--> p", "a\n<!--x-->  <!--y-->\n b", "<!-- a -->\t<!-- b -->\n\nc",
    };
    std::mt19937 rng(2026);
    while (pages.size() < 300) pages.push_back(RandomCommentPage(rng));
    TempTree t;
    for (const char* folder : {"pages", "window", "again"}) t.folder(folder);
    for (std::size_t i = 0; i < pages.size(); ++i) t.write("pages/" + std::to_string(i) + ".htm", pages[i]);

    const struct {
        std::string words;
        ActionFlags flags;
    } actionSets[] = {
        {"trim,spaces,comments,empty", ActionFlags()},
        {"trim,spaces,comments,empty,join", ActionFlags::all()},
        {"comments,join", ActionFlags{false, false, true, false, true}},
        {"spaces,comments", ActionFlags{false, true, true, false, false}},
    };
    bool twoPassesDiffer = false;
    for (const auto& set : actionSets) {
        const Outcome r = RunCli({"--keep", "none", "--line-ends", "crlf", "--actions", set.words, "--mask", "*",
                                  "-o", t.path("out-" + set.words), t.path("pages")});
        ASSERT_EQ(r.status, 0) << set.words << r.err;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string name = std::to_string(i) + ".htm";
            t.write("window/" + name, pages[i]);
            LineList workList;
            OptimizeFile(workList, t.path("window/" + name), set.flags);
            const std::string window = t.read("window/" + name);
            ASSERT_EQ(t.read("out-" + set.words + "/" + name), window) << set.words << ": " << pages[i];
            t.write("again/" + name, window);
            OptimizeFile(workList, t.path("again/" + name), set.flags);
            twoPassesDiffer = twoPassesDiffer || t.read("again/" + name) != window;
        }
    }
    // The pages hold cases where rounds would have given other bytes.
    EXPECT_TRUE(twoPassesDiffer);
}

TEST(CliProgram, BestIsSmallestAndASecondRunChangesNothing)
{
    const std::string page =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<!--[if IE]><p>old</p><![endif]-->\n</head>\n"
        "<body>\n<ul class=\" a  b \">\n  <li><a href=\"x.htm\">One &amp; two</a></li>\n  <li>Two</li>\n</ul>\n"
        "<pre>  a  &amp;\n  b</pre>\n</body>\n</html>\n";
    const std::string best =
        "<!doctype html><html><meta charset=utf-8><ul class=\"a b\"><li><a href=x.htm>One & two</a><li>Two</ul>"
        "<pre>  a  &\n  b</pre>";
    TempTree t;
    t.write("a.htm", page);
    Outcome r = RunCli({"--best", t.path("a.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(t.read("a.htm"), best);
    r = RunCli({"--best", "--check", t.path("a.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // --keep conditional keeps the comment for those who still serve it.
    r = RunCli({"--best", "--keep", "conditional", "-"}, page);
    EXPECT_NE(r.out.find("<!--[if IE]><p>old</p><![endif]-->"), std::string::npos);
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
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("B.HTML"), "x");
    EXPECT_EQ(t.read("c.txt"), " x ");
    EXPECT_EQ(t.read(".hidden.htm"), " x ");
    EXPECT_EQ(t.read("sub.htm/in.htm"), " x ");

    r = RunCli({"--actions", "none", "--mask", "*.TXT;none.*", t.root() + "/"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(t.read("c.txt"), " x ");
    EXPECT_EQ(t.read("a.htm"), "x");
}

// A folder run holds files open: in place each file it has read ahead, with
// -o each result written until its group is flushed. Under a low limit of
// open files it holds fewer rather than fail to write some.
TEST(CliProgram, FolderRunsWriteEveryPageUnderALowOpenFilesLimit)
{
    TempTree t;
    t.folder("in");
    const auto page = [](int i) { return "p" + std::to_string(i) + ".htm"; };
    for (int i = 0; i < 200; ++i) t.write("in/" + page(i), "  <p>page " + std::to_string(i) + "</p>  ");
    for (const bool output : {true, false}) {
        SCOPED_TRACE(output ? "-o" : "in place");
        std::vector<std::string> command{"sh", "-c", "ulimit -n 32 && exec \"$0\" \"$@\"", SVELTRA_CLI_PATH};
        if (output) command.insert(command.end(), {"-o", t.path("out")});
        command.push_back(t.path("in"));
        const Outcome r = RunCommand(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(t.read((output ? "out/" : "in/") + page(i)), "<p>page " + std::to_string(i) + "</p>");
    }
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
    EXPECT_EQ(r.err, "sveltra-cli: Cannot create file " + t.path("b.htm") + "\n");
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("b.htm"), " x ");
    EXPECT_EQ(t.read("c.htm"), "x");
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
    EXPECT_EQ(r.err, "sveltra-cli: " + t.path("missing") + ": " + std::strerror(ENOENT) + "\n" +
                         "sveltra-cli: Cannot open file " + t.path("pipe.htm") + "\n");
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("c.htm"), "x");
}

TEST(CliProgram, VerboseReportsEachSizeBeforeAndAfterAndATotal)
{
    TempTree t;
    t.write("a.htm", "  a  \n\n");     // 7 bytes -> "a\n"
    t.write("b.htm", "<!-- c -->b"); // 11 bytes -> "b"

    const Outcome r = RunCli({"--verbose", t.path("a.htm"), t.path("b.htm"), "-", t.path("gone")}, "x");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "x");
    EXPECT_EQ(r.err, t.path("a.htm") + ": 7 -> 2 bytes\n" + t.path("b.htm") + ": 11 -> 1 bytes\n" +
                         "-: 1 -> 1 bytes\n" + "sveltra-cli: " + t.path("gone") + ": " + std::strerror(ENOENT) +
                         "\n" + "total: 3 files, 19 -> 4 bytes (78.95% saved), 1 failed\n");
    EXPECT_EQ(t.read("a.htm"), "a\n");
    EXPECT_EQ(t.read("b.htm"), "b");

    const Outcome one = RunCli({"--verbose", "--actions", "none", t.path("a.htm")});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, t.path("a.htm") + ": 2 -> 2 bytes\ntotal: 1 file, 2 -> 2 bytes (0.00% saved)\n");

    // The window's line ends make a file bigger, which the total says.
    const Outcome grown = RunCli({"--verbose", "--line-ends", "crlf", "--actions", "none", t.path("a.htm")});
    EXPECT_EQ(grown.status, 0);
    EXPECT_EQ(grown.err, t.path("a.htm") + ": 2 -> 3 bytes\ntotal: 1 file, 2 -> 3 bytes (50.00% more)\n");
}

// Names in a folder, dot files included, sorted.
std::vector<std::string> Entries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat Lstat(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::string LinkTarget(const std::string& path)
{
    char target[256] = {};
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target - 1);
    return size < 0 ? std::string() : std::string(target, static_cast<std::size_t>(size));
}

TEST(CliProgram, FolderRunPassesOverLinksAndANamedLinkRewritesItsTarget)
{
    TempTree t;
    t.folder("site");
    t.folder("out");
    t.write("out/secret.htm", " secret ");
    t.write("site/a.htm", " x ");
    t.symlink("../out/secret.htm", "site/evil.htm");
    t.symlink("nowhere.htm", "site/dangling.htm");
    t.symlink("../out", "site/folder.htm");

    // Every link the mask selects is passed over aloud, whatever it points at.
    Outcome r = RunCli({"--verbose", t.path("site")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, t.path("site/a.htm") + ": 3 -> 1 bytes\n" + t.path("site/dangling.htm") +
                         ": symbolic link, passed over\n" + t.path("site/evil.htm") +
                         ": symbolic link, passed over\n" + t.path("site/folder.htm") +
                         ": symbolic link, passed over\n" + "total: 1 file, 3 -> 1 bytes (66.67% saved)\n");
    EXPECT_EQ(t.read("site/a.htm"), "x");
    EXPECT_EQ(t.read("out/secret.htm"), " secret ");
    EXPECT_EQ(LinkTarget(t.path("site/evil.htm")), "../out/secret.htm");

    r = RunCli({t.path("site")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("out/secret.htm"), " secret ");

    // Named by the user, the link's target is what gets optimized.
    r = RunCli({t.path("site/evil.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("out/secret.htm"), "secret");
    EXPECT_EQ(LinkTarget(t.path("site/evil.htm")), "../out/secret.htm");
    EXPECT_EQ(Entries(t.path("site")), (std::vector<std::string>{"a.htm", "dangling.htm", "evil.htm", "folder.htm"}));
    EXPECT_EQ(Entries(t.path("out")), std::vector<std::string>{"secret.htm"});
}

// A mask piece that would leave the folder given, through "..", from the
// root or through a link on its way, is refused before anything is read.
TEST(CliProgram, MaskPieceLeavingTheFolderIsAUsageError)
{
    TempTree t;
    t.folder("secret");
    t.write("secret/s.htm", " s ");
    t.folder("www");
    t.folder("www/inc");
    t.folder("www/userdir");
    t.write("www/a.htm", " a ");
    t.write("www/inc/i.htm", " i ");
    t.write("www/userdir/b.htm", " b ");
    t.symlink("../../secret", "www/userdir/inc");
    const std::string www = t.path("www");
    const std::string leaves = "' reaches outside the folder (a folder part may not start with '/' or hold '..')\n";
    const std::string linked = "mask piece 'inc/*' goes through the symbolic link " + www + "/userdir/inc\n";

    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--mask", "../*.htm", www}, "mask piece '../*.htm" + leaves},
        {{"--mask", "*.htm;" + t.path("secret") + "/*", www}, "mask piece '" + t.path("secret") + "/*" + leaves},
        {{"--mask", "userdir/../../secret/*", www}, "mask piece 'userdir/../../secret/*" + leaves},
        {{"--mask", "/*", "-"}, "mask piece '/*" + leaves},
        // A control byte is shown as the shell would read it back, as in names.
        {{"--mask", "../\x1b[2J*.htm", www}, "mask piece $'../\\x1b[2J*.htm" + leaves},
        {{"-r", "--mask", "*.htm;inc/*", www}, linked},
        {{"--mask", "inc/*", t.path("www/userdir")},
         "mask piece 'inc/*' goes through the symbolic link " + www + "/userdir/inc\n"},
        {{"--mask", "userdir/inc/*", www}, "mask piece 'userdir/inc/*' goes through the symbolic link " + www +
                                               "/userdir/inc\n"},
        {{"--check", "-r", "--mask", "inc/*", www}, linked},
        {{"-o", t.path("out"), "-r", "--mask", "inc/*", www}, linked},
    };
    for (const auto& c : cases) {
        const Outcome r = RunCli(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, "sveltra-cli: " + c.message + kUsage + "Try 'sveltra-cli --help' for more information\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(t.read("secret/s.htm"), " s ");
    EXPECT_EQ(t.read("www/a.htm"), " a ");
    EXPECT_EQ(t.read("www/inc/i.htm"), " i ");
    EXPECT_EQ(t.read("www/userdir/b.htm"), " b ");
    EXPECT_EQ(Entries(t.root()), (std::vector<std::string>{"secret", "www"}));

    // A real folder on the way is searched.
    const Outcome r = RunCli({"--mask", "*.htm;./inc/*", www});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("www/a.htm"), "a");
    EXPECT_EQ(t.read("www/inc/i.htm"), "i");
    EXPECT_EQ(t.read("secret/s.htm"), " s ");
}

// A name that could forge a line of the report is written as the shell
// would read it back, in every kind of message.
TEST(CliProgram, NamesWithControlCharactersAreEscapedInEveryMessage)
{
    TempTree t;
    t.write("a\nsveltra-cli: b.htm", " x ");
    t.write("ro\r.htm", " x ", 0444);
    const std::string shown = "$'" + t.root() + "/a\\nsveltra-cli: b.htm'";
    const std::string readOnly = "$'" + t.root() + "/ro\\r.htm'";

    Outcome r = RunCli({"--check", t.root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, shown + "\n" + readOnly + "\n");

    r = RunCli({"--verbose", t.root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, shown + ": 3 -> 1 bytes\nsveltra-cli: Cannot create file " + readOnly +
                         "\ntotal: 1 file, 3 -> 1 bytes (66.67% saved), 1 failed\n");
    EXPECT_EQ(t.read("a\nsveltra-cli: b.htm"), "x");
}

// Standard output past a file-size limit: a message and exit status 1, as
// for a file, not death by SIGXFSZ.
TEST(CliProgram, StandardOutputPastAFileSizeLimitIsAStreamWriteError)
{
    std::string big;
    while (big.size() < 200 * 1024) big += " x \n";
    const Outcome r =
        RunCommand({"bash", "-c", "ulimit -f 64 && exec \"$0\" \"$@\"", SVELTRA_CLI_PATH, "-"}, big);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: -: Stream write error\n");
}

// A file whose size reads as 0 has content all the same.
// The --check list is the run's result: losing it is a failure.
TEST(CliProgram, CheckListThatCannotBeWrittenFailsTheRun)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempTree t;
    t.write("a.htm", "  a  \n");
    const Outcome r = RunCommand({"bash", "-c", "exec \"$0\" \"$@\" >/dev/full", SVELTRA_CLI_PATH, "--check", t.root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: standard output: Stream write error\n");
    EXPECT_EQ(t.read("a.htm"), "  a  \n");
}

TEST(CliProgram, ProcFileIsOptimizedWithItsContent)
{
    struct stat info {};
    if (::stat("/proc/self/status", &info) != 0 || info.st_size != 0) GTEST_SKIP() << "no /proc here";
    TempTree t;
    const Outcome r = RunCli({"--actions", "none", "-o", t.root(), "/proc/self/status"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string result = t.read("status");
    EXPECT_EQ(result.rfind("Name:\tsveltra-cli\n", 0), 0u) << result.substr(0, 40);
}

// No free inode: the create error says why.
TEST(CliProgram, CreateErrorGivesTheSystemsReason)
{
    TempTree t;
    t.folder("mnt");
    // A private mount of a file system with three inodes: its root, the
    // page and a filler, so nothing more can be created there.
    const Outcome r = RunCommand(
        {"unshare", "-m", "sh", "-c",
         "mount -t tmpfs -o nr_inodes=3,size=1m none \"$1\" 2>/dev/null || exit 77; printf ' x ' > \"$1/a.htm\"; "
         ": > \"$1/filler\"; \"$0\" \"$1/a.htm\"; status=$?; cat \"$1/a.htm\"; exit $status",
         SVELTRA_CLI_PATH, t.path("mnt")});
    if (r.status == 77 || r.status == -1 || (r.status == 1 && r.err.find("unshare") != std::string::npos))
        GTEST_SKIP() << "no private mounts here: " << r.err;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: Cannot create file " + t.path("mnt/a.htm") + ": " + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(r.out, " x ");
}

TEST(CliProgram, OrdinaryUserKeepsTheFileItsOwnerAndItsInode)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user nobody or group nogroup";
    const uid_t user = nobody->pw_uid;
    const gid_t userGroup = nogroup->gr_gid;

    const struct {
        const char* what;
        uid_t fileOwner;
        mode_t fileMode;
        uid_t folderOwner;
        mode_t folderMode;
    } cases[] = {
        {"root's group-writable file, folder the user may write", 0, 0664, 0, 0777},
        {"root's group-writable file, folder the user may not write", 0, 0664, 0, 0755},
        {"the user's own file in a read-only folder", user, 0644, user, 0555},
    };
    TempTree t;
    ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
    // A copy the user can reach: the build folder may lie below folders
    // closed to other users.
    const std::string program = t.path("sveltra-cli");
    std::filesystem::copy_file(SVELTRA_CLI_PATH, program);
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = t.path(std::to_string(++n));
        const std::string name = "kept by " + std::to_string(::getpid()) + ".htm";
        const std::string path = folder + "/" + name;
        t.folder(std::to_string(n));
        t.write(std::to_string(n) + "/" + name, " x ", c.fileMode);
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, userGroup), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const struct stat before = Lstat(path);

        const Outcome r = RunCommand({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                      program, path});

        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(t.read(std::to_string(n) + "/" + name), "x");
        const struct stat after = Lstat(path);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(Entries(folder), std::vector<std::string>{name});
        // The safety copy goes to the temporary folder when the file's own is closed.
        for (const std::string& other : Entries(std::filesystem::temp_directory_path()))
            EXPECT_EQ(other.find(name), std::string::npos) << other;
    }
}

TEST(CliProgram, PerFileErrorsNameTheFileAndTheRunGoesOn)
{
    TempTree t;
    std::string big;
    while (big.size() < 200 * 1024) big += " x \n"; // 3 bytes of every 4 stay: past the limit
    t.write("a.htm", " x ");
    t.write("big.htm", big);
    t.write("c.htm", " x ");

    // ulimit -f counts KiB.
    const Outcome r = RunCommand({"bash", "-c", "ulimit -f 64 && exec \"$0\" \"$@\"", SVELTRA_CLI_PATH, t.root()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: " + t.path("big.htm") + ": Stream write error\n");
    EXPECT_EQ(t.read("big.htm"), big);
    EXPECT_EQ(t.read("a.htm"), "x");
    EXPECT_EQ(t.read("c.htm"), "x");
    EXPECT_EQ(Entries(t.root()), (std::vector<std::string>{"a.htm", "big.htm", "c.htm"}));

    // Files under /sys promise a page of bytes and give a few; this one is read-only.
    const std::string sysfs = "/sys/devices/system/cpu/online";
    struct stat info {};
    if (::stat(sysfs.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 64 ||
        (info.st_mode & 0222) != 0)
        GTEST_SKIP() << "no read-only file that reads short on this system";
    const Outcome shortRead = RunCli({sysfs});
    EXPECT_EQ(shortRead.status, 1);
    EXPECT_EQ(shortRead.err, "sveltra-cli: " + sysfs + ": Stream read error\n");
}

TEST(CliProgram, ListedEntriesActOnTheFileFound)
{
    TempTree t;
    t.write("a.htm", " x ");
    t.folder("pub");
    t.write("pub/a.htm", " x ");
    Outcome r = RunCli({"--mask", "pub/*.htm", t.root()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(t.read("pub/a.htm"), "x");
    EXPECT_EQ(t.read("a.htm"), " x ");

    // A Windows-1251 name is not UTF-8: the file keeps its name, and the
    // report writes it as the shell would read it back.
    TempTree cyrillic;
    const std::string name = "\xf2\xe5\xf1\xf2.htm";
    cyrillic.write(name, " x ");
    r = RunCli({"--verbose", cyrillic.root()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "$'" + cyrillic.root() +
                         "/\\xf2\\xe5\\xf1\\xf2.htm': 3 -> 1 bytes\ntotal: 1 file, 3 -> 1 bytes (66.67% saved)\n");
    EXPECT_EQ(cyrillic.read(name), "x");
}

// Starts `command` (the program found through PATH) with its output thrown away.
pid_t StartCommand(std::vector<std::string> command)
{
    const std::vector<char*> argv = Pointers(command);
    std::vector<std::string> envStrings = FixedLocaleEnvironment();
    const std::vector<char*> envp = Pointers(envStrings);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    return spawned == 0 ? pid : -1;
}

// Starts the built program on `args` with its output thrown away.
pid_t StartCli(const std::vector<std::string>& args)
{
    std::vector<std::string> command{SVELTRA_CLI_PATH};
    command.insert(command.end(), args.begin(), args.end());
    return StartCommand(std::move(command));
}

// Bytes the process has handed to write calls so far; nullopt once it is gone.
std::optional<std::uint64_t> BytesWritten(pid_t pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return std::nullopt;
}

// Lets the program run until it has written `progress` bytes (or ended), then
// kills it. The moment is chosen by progress, not by time.
void KillAfterWriting(pid_t pid, std::uint64_t progress)
{
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return; // finished first
        const std::optional<std::uint64_t> written = BytesWritten(pid);
        if (!written || *written >= progress) break;
        ::usleep(100);
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// A page of HTML as people write it: indentation, runs of spaces, comments, blank lines.
std::string HtmlLike(std::size_t size)
{
    std::string block;
    for (int i = 0; block.size() < 64 * 1024; ++i)
        block += "  <div class=\"row\">\t<p>  item " + std::to_string(i) + "  </p>   <!-- note " + std::to_string(i) +
                 " -->\n\n    <a href=\"/x/" + std::to_string(i) + ".htm\">link</a>  \n  </div>\n";
    std::string text;
    text.reserve(size + block.size());
    while (text.size() < size) text += block;
    return text;
}

// HtmlLike with regions that --keep keeps among its rows: preformatted
// text, scripts and conditional comments, each with blanks the rules would
// otherwise take.
std::string HtmlLikeKept(std::size_t size)
{
    std::string block;
    for (int i = 0; block.size() < 64 * 1024; ++i) {
        const std::string n = std::to_string(i);
        block += "  <div class=\"row\">\t<p>  item " + n + "  </p>   <!-- note " + n + " -->\n\n";
        if (i % 3 == 0) block += "  <pre>  kept   " + n + "\n\n   lines  </pre>  \n";
        if (i % 7 == 0) block += "  <script>\n   var a  =  " + n + ";\n\n  </script>  \n";
        if (i % 11 == 0) block += "<!--[if IE]>  <p>  old  </p>\n\n<![endif]-->\n";
        block += "  </div>\n";
    }
    std::string text;
    text.reserve(size + block.size());
    while (text.size() < size) text += block;
    return text;
}

// What the program makes of `old`, from a run on a copy.
std::string Optimized(const std::string& old, std::vector<std::string> args = {})
{
    TempTree ref;
    ref.write("page.htm", old);
    args.push_back(ref.path("page.htm"));
    EXPECT_EQ(RunCli(args).status, 0);
    return ref.read("page.htm");
}

// The same page with CR LF line ends and no line end after its last line.
std::string CrLfWithoutLastLineEnd(const std::string& page)
{
    std::string crLf;
    for (const char c : page) crLf += c == '\n' ? "\r\n" : std::string(1, c);
    crLf.resize(crLf.size() - 2);
    return crLf;
}

// A large file is read, optimized and written a piece at a time, in place
// and on standard input; a comment open across a cut between pieces, and
// one never closed, go as they do in the whole text (which the program works
// on when standard input is a pipe). So do kept regions, among them one
// longer than a piece and one left open at the end.
TEST(CliProgram, LargeFileInPiecesGetsTheBytesOfTheWholeText)
{
    std::string old = HtmlLike(3'900'000) + " \t <!-- a comment across the cut\n";
    while (old.size() < 4'400'000) old += "  still   inside \t the comment\n\n";
    old += "-->\n" + HtmlLike(6'000'000) + "<!-- never closed\n  tail  \n";
    const std::string crLf = CrLfWithoutLastLineEnd(old);
    std::string kept = HtmlLikeKept(3'000'000) + "<pre>  a long one\n";
    while (kept.size() < 7'500'000) kept += "   kept  \t  line\n\n";
    kept += "</pre>\n" + HtmlLikeKept(6'000'000) + "<pre>  never closed\n  tail  \n";
    const std::string keptCrLf = CrLfWithoutLastLineEnd(kept);
    const struct {
        const std::string& page;
        const char* actions;
        const char* ends;
        const char* keep;
    } cases[] = {
        {old, "trim,spaces,comments,empty", "auto", "none"}, {old, "comments", "auto", "none"},
        {old, "comments,empty", "crlf", "none"},             {old, "spaces", "lf", "none"},
        {old, "trim,spaces,comments,empty,join", "auto", "none"}, {crLf, "trim,spaces,comments,empty", "auto", "none"},
        {crLf, "comments,empty", "lf", "none"},
        {kept, "trim,spaces,comments,empty", "auto", "all"}, {kept, "trim,spaces,comments,empty", "crlf", "all"},
        {kept, "trim,spaces,comments,empty,join", "auto", "all"}, {keptCrLf, "trim,spaces,comments,empty", "auto", "all"},
        {keptCrLf, "comments,empty", "lf", "pre,conditional"},
    };
    for (const auto& c : cases) {
        const std::string pageName = &c.page == &old ? "" : &c.page == &crLf ? " CR LF" : &c.page == &kept ? " kept" : " kept CR LF";
        SCOPED_TRACE(std::string(c.actions) + " " + c.ends + " keep " + c.keep + pageName);
        std::vector<std::string> args = {"--actions", c.actions, "--line-ends", c.ends};
        if (*c.keep != '\0') args.insert(args.end(), {"--keep", c.keep});
        std::vector<std::string> piped = {"sh", "-c", "cat | \"$0\" \"$@\" -", SVELTRA_CLI_PATH};
        piped.insert(piped.end(), args.begin(), args.end());
        const Outcome whole = RunCommand(piped, c.page);
        ASSERT_EQ(whole.status, 0);
        ASSERT_NE(whole.out, c.page);
        if (std::string_view(c.ends) != "crlf") {
            EXPECT_LT(whole.out.size(), c.page.size());
        }

        args.push_back("-");
        const Outcome streamed = RunCli(args, c.page); // a regular file
        EXPECT_EQ(streamed.status, 0);
        EXPECT_TRUE(streamed.out == whole.out);

        TempTree t;
        t.write("big.htm", c.page);
        args.back() = t.path("big.htm");
        ASSERT_EQ(RunCli(args).status, 0);
        EXPECT_TRUE(t.read("big.htm") == whole.out);
    }
}

// A write that fails after the first pieces (here the file-size limit, as a
// full disk would) leaves the file as it was and nothing beside it, with the
// plain rules and with kept regions.
TEST(CliProgram, LargeFileFailingPartWayKeepsItsBytes)
{
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "--keep all" : "plain rules");
        TempTree t;
        const std::string old = keep ? HtmlLikeKept(12'000'000) : HtmlLike(12'000'000);
        t.write("big.htm", old);
        std::vector<std::string> command = {"bash", "-c", "ulimit -f 6000 && exec \"$0\" \"$@\"", SVELTRA_CLI_PATH};
        if (keep) command.insert(command.end(), {"--keep", "all"});
        command.push_back(t.path("big.htm"));
        const Outcome r = RunCommand(command);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "sveltra-cli: " + t.path("big.htm") + ": Stream write error\n");
        EXPECT_TRUE(t.read("big.htm") == old);
        EXPECT_EQ(Entries(t.root()), std::vector<std::string>{"big.htm"});
    }
}

// A rewrite in place that fails part-way (the new bytes, written with CR LF
// line ends, pass the file-size limit that the old ones stay under) puts the old
// bytes back from its journal and leaves nothing behind.
TEST(CliProgram, FailedRewriteInPlacePutsTheOldBytesBack)
{
    TempTree t;
    std::string old;
    while (old.size() < 20'000) old += "a\n";
    t.write("page.htm", old);
    ASSERT_EQ(::link(t.path("page.htm").c_str(), t.path("second.txt").c_str()), 0);
    const Outcome r = RunCommand({"bash", "-c", "ulimit -f 24 && exec \"$0\" \"$@\"", SVELTRA_CLI_PATH, "--actions",
                                  "none", "--line-ends", "crlf", t.path("page.htm")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: " + t.path("page.htm") + ": Stream write error\n");
    EXPECT_TRUE(t.read("page.htm") == old);
    EXPECT_EQ(Entries(t.root()), (std::vector<std::string>{"page.htm", "second.txt"}));
}

// The plain rules and the kept regions' (whose helper threads are killed
// with the rest) alike.
TEST(CliProgram, KilledWhileSavingALargeFileLeavesItOldOrNewAndNothingElse)
{
    const struct {
        std::string old;
        std::vector<std::string> args;
    } setups[] = {{HtmlLike(100'000'000), {}}, {HtmlLikeKept(40'000'000), {"--keep", "all"}}};
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.args.empty() ? "plain rules" : "--keep all");
        TempTree t;
        const std::string& old = setup.old;
        const std::string optimized = Optimized(old, setup.args);
        ASSERT_NE(optimized, old);
        ASSERT_GT(optimized.size(), 0u);

        // From before the first byte is written to after the last, when it is flushed and put in place.
        for (const std::uint64_t progress : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{optimized.size() / 2},
                                             std::uint64_t{optimized.size()}}) {
            SCOPED_TRACE("killed after writing " + std::to_string(progress) + " bytes");
            t.write("big.htm", old);
            std::vector<std::string> args = setup.args;
            args.push_back(t.path("big.htm"));
            const pid_t pid = StartCli(args);
            ASSERT_GT(pid, 0);
            KillAfterWriting(pid, progress);

            const std::string now = t.read("big.htm");
            EXPECT_TRUE(now == old || now == optimized) << "a file of " << now.size() << " bytes, neither old nor new";
            EXPECT_EQ(Entries(t.root()), std::vector<std::string>{"big.htm"});
        }
    }
}

TEST(CliProgram, KilledFolderRunLeavesEveryFileOldOrNew)
{
    TempTree t;
    const std::string old = HtmlLike(2048).substr(0, 2048);
    const std::string optimized = Optimized(old);
    ASSERT_NE(optimized, old);
    std::vector<std::string> names;
    // Enough files for several groups of a batch.
    for (int i = 0; i < 400; ++i) names.push_back("p" + std::to_string(10000 + i) + ".htm");
    const std::uint64_t total = optimized.size() * names.size();

    for (const std::uint64_t progress : {std::uint64_t{0}, total / 10, total / 2, total * 9 / 10}) {
        SCOPED_TRACE("killed after writing " + std::to_string(progress) + " bytes");
        for (const std::string& name : names) t.write(name, old);
        const pid_t pid = StartCli({t.root()});
        ASSERT_GT(pid, 0);
        KillAfterWriting(pid, progress);

        for (const std::string& name : names) {
            const std::string now = t.read(name);
            EXPECT_TRUE(now == old || now == optimized) << name << ": " << now.size() << " bytes, neither old nor new";
        }
        // Killed between naming a new file and the rename, the run leaves it
        // under a name of its own; the next run that saves into the folder,
        // even on one file of it, removes it (one is made here, as a kill
        // leaves one only now and then).
        for (const std::string& entry : Entries(t.root())) {
            if (!entry.starts_with('.')) continue;
            EXPECT_NE(entry.find(".htm.sveltra-tmp-" + std::to_string(pid) + "-"), std::string::npos) << entry;
        }
        t.write(".p10001.htm.sveltra-tmp-" + std::to_string(pid) + "-k1ll3d", old);
        const std::string one = t.read(names[7]);
        const Outcome r = RunCli({t.path(names[7])});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Entries(t.root()), names);
        EXPECT_TRUE(t.read(names[7]) == Optimized(one));
    }

    for (const std::string& name : names) t.write(name, old);
    const Outcome r = RunCli({t.root()});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Entries(t.root()), names);
    for (const std::string& name : names) EXPECT_TRUE(t.read(name) == optimized) << name;
}

// Lets the program run until `reached` holds (looked at as often as it can
// be) or it ends, then kills it: the moment is chosen by what it has written.
void KillWhen(pid_t pid, const std::function<bool()>& reached)
{
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return; // finished first
        if (reached()) break;
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

std::string BytesAt(const std::string& path, std::size_t offset, std::size_t size)
{
    std::string bytes(size, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::pread(fd, bytes.data(), size, static_cast<off_t>(offset));
    if (fd >= 0) ::close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// Whether files in `dir` may carry extended attributes of the user's, as the
// mark of a rewrite in place is.
bool KeepsMarks(const std::string& dir)
{
    const std::string probe = dir + "/.marks-probe";
    test::WriteFileBytes(probe, "");
    const bool kept = ::setxattr(probe.c_str(), "user.sveltra.probe", "1", 1, 0) == 0;
    ::unlink(probe.c_str());
    return kept;
}

// Whether the file carries the mark of a rewrite in place.
bool Marked(const std::string& path)
{
    return ::lgetxattr(path.c_str(), "user.sveltra.rewrite", nullptr, 0) >= 0;
}

// Names in `dir` that start with `prefix`.
std::vector<std::string> EntriesStartingWith(const std::string& dir, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& name : Entries(dir))
        if (name.starts_with(prefix)) found.push_back(name);
    return found;
}

// A rewrite in place (a hard-linked file; a file in a folder the user may not
// write, whose journal goes to the temporary folder) killed at moments from
// before its journal to after the cut: the file is old, new, or has a
// journal, and the next run that touches it (on the file, its folder, a tree
// holding it) puts the old bytes back, says so, and then optimizes it.
TEST(CliProgram, KilledRewriteInPlaceIsRestoredByTheNextRunThatTouchesIt)
{
    const std::string old = HtmlLike(12'000'000);
    const std::string optimized = Optimized(old);
    ASSERT_LT(optimized.size(), old.size());
    // A second pass finds more to do on these pages: what a run makes of a file that was new already.
    const std::string twice = Optimized(optimized);
    const std::size_t middle = optimized.size() / 2;

    for (const bool closedFolder : {false, true}) {
        SCOPED_TRACE(closedFolder ? "a file in a closed folder, run by another user" : "a hard-linked file");
        if (closedFolder && ::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
        TempTree t;
        if (!KeepsMarks(t.root())) GTEST_SKIP() << "no extended attributes here for the mark";
        ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
        std::vector<std::string> asUser;
        std::string program = SVELTRA_CLI_PATH;
        if (closedFolder) {
            program = t.path("sveltra-cli");
            std::filesystem::copy_file(SVELTRA_CLI_PATH, program);
            ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
            asUser = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
        }
        t.folder("site");
        const std::string path = t.path("site/big.htm");
        const auto command = [&](std::vector<std::string> args) {
            std::vector<std::string> all = asUser;
            all.push_back(program);
            all.insert(all.end(), args.begin(), args.end());
            return all;
        };
        const auto journals = [&] {
            if (!closedFolder) return EntriesStartingWith(t.path("site"), ".big.htm.sveltra-backup-");
            const struct stat info = Lstat(path);
            return EntriesStartingWith(std::filesystem::temp_directory_path(),
                                       "sveltra-backup-" + std::to_string(info.st_dev) + "-" +
                                           std::to_string(info.st_ino) + "-");
        };

        const struct {
            const char* what;
            std::function<bool()> reached;
        } moments[] = {
            {"at once", [] { return true; }},
            {"journal named", [&] { return !journals().empty(); }},
            {"overwrite begun", [&] { return BytesAt(path, 0, 4096) != std::string_view(old).substr(0, 4096); }},
            {"half the new bytes written",
             [&] { return BytesAt(path, middle, 4096) == std::string_view(optimized).substr(middle, 4096); }},
            {"cut to the new size", [&] { return std::filesystem::file_size(path) == optimized.size(); }},
        };
        const std::vector<std::vector<std::string>> touchers = {
            {path}, {t.path("site")}, {"-r", t.root()}};
        int n = 0;
        int restored = 0;
        for (const auto& moment : moments) {
            const std::vector<std::string>& toucher = touchers[n++ % touchers.size()];
            SCOPED_TRACE(std::string("killed: ") + moment.what + "; next run on " + toucher.back());
            ::unlink(t.path("site/second.txt").c_str());
            t.write("site/big.htm", old);
            if (closedFolder) {
                ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            } else {
                // A second name the mask passes over, so that a folder run optimizes the file once.
                ASSERT_EQ(::link(path.c_str(), t.path("site/second.txt").c_str()), 0);
            }
            const pid_t pid = StartCommand(command({path}));
            ASSERT_GT(pid, 0);
            KillWhen(pid, moment.reached);

            const bool journaled = !journals().empty();
            const bool marked = Marked(path);
            const std::string now = t.read("site/big.htm");
            EXPECT_TRUE(marked || now == old || now == optimized) << now.size() << " bytes and no mark";
            EXPECT_TRUE(journaled || !marked) << "marked without a journal";
            restored += marked && now != old;

            const Outcome r = RunCommand(command(toucher));
            EXPECT_EQ(r.status, 0);
            // A journal whose file was never marked, or no longer is, goes without a word.
            EXPECT_EQ(r.err, marked ? path + ": restored after an interrupted rewrite\n" : "");
            const std::string& expected = marked || now == old ? optimized : twice;
            EXPECT_TRUE(t.read("site/big.htm") == expected);
            EXPECT_TRUE(closedFolder || t.read("site/second.txt") == expected);
            EXPECT_EQ(journals(), std::vector<std::string>{});
            const std::vector<std::string> names = closedFolder ? std::vector<std::string>{"big.htm"}
                                                                : std::vector<std::string>{"big.htm", "second.txt"};
            EXPECT_EQ(Entries(t.path("site")), names);
        }
        // The kills met files half written, which only their journal mended.
        EXPECT_GT(restored, 0);
    }
}

// ---- Journals tried as an attacker and an unlucky user would ----

constexpr uid_t kNobody = 65534;
constexpr uid_t kSecondUser = 64999; // no name needed: the system checks numbers

// `args` run by the program as `user` (root: as the test runs) with TMPDIR
// set to `tmp` (unset when empty). The program is copied where any user may
// run it.
Outcome RunAs(uid_t user, const std::string& tmp, const std::vector<std::string>& args, const TempTree& t)
{
    std::vector<std::string> command;
    std::string program = SVELTRA_CLI_PATH;
    if (user != 0) {
        program = t.path("bin/sveltra-cli");
        if (!std::filesystem::exists(program)) {
            t.folder("bin");
            std::filesystem::copy_file(SVELTRA_CLI_PATH, program);
            EXPECT_EQ(::chmod(program.c_str(), 0755), 0);
            EXPECT_EQ(::chmod(t.path("bin").c_str(), 0755), 0);
        }
        const std::string id = std::to_string(user);
        command = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    }
    command.insert(command.end(), {"env", tmp.empty() ? "-uTMPDIR" : "TMPDIR=" + tmp, program});
    command.insert(command.end(), args.begin(), args.end());
    return RunCommand(command);
}

// InterruptRewrite as `user`, with TMPDIR `tmp`: the journal's path.
std::string InterruptAs(uid_t user, const std::string& tmp, const std::string& path, std::string_view partial)
{
    int channel[2];
    if (::pipe(channel) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        std::string journal;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0) {
            try {
                journal = test::InterruptRewrite(path, partial);
            } catch (const std::exception& e) {
                journal = std::string("!") + e.what();
            }
        }
        (void)!::write(channel[1], journal.data(), journal.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string journal;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) journal.append(buffer, got);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(!journal.empty() && journal[0] != '!') << "no interrupted rewrite of " << path << ": " << journal;
    return journal;
}

std::string Identity(const std::string& path)
{
    const struct stat info = Lstat(path);
    return std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

void GiveTo(const std::string& path, uid_t user)
{
    ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

// Forged, moved and outlived journals: nothing is ever put back into a file
// the journal was not made from, and no run fails for it.
TEST(JournalProof, OnlyTheFileAJournalWasMadeFromIsRestored)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    const std::string page = "   old    page   \n";
    enum class Attack { MovedOntoRootsFile, InodeReused, FileReplaced, AnotherUsersRun };
    const struct {
        const char* what;
        Attack attack;
    } attacks[] = {
        {"a user moves root's journal of their own page to name root's file", Attack::MovedOntoRootsFile},
        {"the half-written file is removed and a new one takes its inode number", Attack::InodeReused},
        {"the half-written file is replaced by another under its name", Attack::FileReplaced},
        {"root's rewrite of a user's file, met by the user's run", Attack::AnotherUsersRun},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.what);
        TempTree t;
        ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
        t.folder("tmp");
        ASSERT_EQ(::chmod(t.path("tmp").c_str(), 01777), 0);
        const std::string tmp = t.path("tmp");
        t.folder("home");
        t.folder("www");
        GiveTo(t.path("home"), kNobody);
        t.write("www/passwd", "root:x:0:0\n");
        t.write("home/page.htm", page);
        GiveTo(t.path("home/page.htm"), kNobody);

        if (a.attack == Attack::MovedOntoRootsFile) {
            // Root's run rewrites the user's hard-linked page in place.
            ASSERT_EQ(::link(t.path("home/page.htm").c_str(), t.path("home/second.txt").c_str()), 0);
            const std::string journal = InterruptAs(0, tmp, t.path("home/page.htm"), "EVIL");
            const std::string forged = tmp + "/sveltra-backup-" + Identity(t.path("www/passwd")) + "-x1x1x1";
            ASSERT_EQ(::rename(journal.c_str(), forged.c_str()), 0);
            // Told of with --verbose, first: a save of the file gives it another inode number.
            const Outcome verbose = RunAs(0, tmp, {"--verbose", "--check", t.path("www/passwd")}, t);
            EXPECT_EQ(verbose.status, 0);
            EXPECT_NE(verbose.err.find(forged + ": passed over, made for a file of another folder"), std::string::npos)
                << verbose.err;
            for (const auto& args : {std::vector<std::string>{"--check", "--mask", "*.none", t.path("www")},
                                     std::vector<std::string>{"--actions", "none", t.path("www/passwd")}}) {
                const Outcome r = RunAs(0, tmp, args, t);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
            }
            EXPECT_EQ(t.read("www/passwd"), "root:x:0:0\n");
            EXPECT_TRUE(std::filesystem::exists(forged));
            // The page it was made from is half written with its journal gone: it fails and is left alone.
            const Outcome own = RunAs(0, tmp, {t.path("home/page.htm")}, t);
            EXPECT_EQ(own.status, 1);
            EXPECT_EQ(own.err, "sveltra-cli: " + t.path("home/page.htm") +
                                   ": not restored after an interrupted rewrite, its old bytes are in " + journal + "\n");
            EXPECT_EQ(t.read("home/page.htm").substr(0, 4), "EVIL");
            continue;
        }
        if (a.attack == Attack::AnotherUsersRun) {
            const std::string journal = InterruptAs(0, tmp, t.path("home/page.htm"), "HALF");
            const Outcome r = RunAs(kNobody, tmp, {t.path("home")}, t);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "sveltra-cli: " + t.path("home/page.htm") +
                                 ": not restored after an interrupted rewrite, its old bytes are in " + journal + "\n");
            EXPECT_EQ(t.read("home/page.htm").substr(0, 4), "HALF");
            // Root's next run puts it back.
            const Outcome root = RunAs(0, tmp, {t.path("home/page.htm")}, t);
            EXPECT_EQ(root.status, 0);
            EXPECT_EQ(root.err, t.path("home/page.htm") + ": restored after an interrupted rewrite\n");
            EXPECT_EQ(t.read("home/page.htm"), "old page\n");
            continue;
        }

        const std::string journal = InterruptAs(kNobody, tmp, t.path("home/page.htm"), "HALF");
        const std::string replacement = "   the user's    new file   \n";
        if (a.attack == Attack::InodeReused) {
            const std::string inode = Identity(t.path("home/page.htm"));
            ASSERT_EQ(::unlink(t.path("home/page.htm").c_str()), 0);
            ::sync(); // ext4 hands a freed inode number out only once its removal is committed
            // File systems hand a freed inode number out again soon; look for it.
            bool reused = false;
            std::vector<std::string> misses;
            for (int i = 0; i < 5000 && !reused; ++i) {
                const std::string name = t.path("home/n" + std::to_string(i) + ".txt");
                test::WriteFileBytes(name, replacement);
                reused = Identity(name) == inode;
                if (reused) ASSERT_EQ(::rename(name.c_str(), t.path("home/page.htm").c_str()), 0);
                else misses.push_back(name);
            }
            for (const std::string& name : misses) ::unlink(name.c_str());
            if (!reused) {
                // tmpfs and some others never hand a number out again: nothing to try there.
                std::cout << "note: no inode number came back on this file system; the reuse row was not tried\n";
                continue;
            }
        } else {
            t.write("home/new.htm", replacement);
            ASSERT_EQ(::rename(t.path("home/new.htm").c_str(), t.path("home/page.htm").c_str()), 0);
        }
        GiveTo(t.path("home/page.htm"), kNobody);
        const Outcome r = RunAs(kNobody, tmp, {"--verbose", t.path("home")}, t);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(journal + ": passed over, its file "), std::string::npos) << r.err;
        // The new file is the user's, optimized as any other; the journal stays with the old bytes.
        EXPECT_EQ(t.read("home/page.htm"), "the user's new file\n");
        EXPECT_EQ(t.read(journal.substr(t.root().size() + 1)).substr(0, page.size()), page);
    }
}

// Anything named like a journal that is not one of the caller's own, proven,
// blocks no save and fails no run.
TEST(JournalProof, PlantedNamesBlockNoSave)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as other users";
    enum class Plant { Link, Fifo, Socket, Folder, HardLink, NoAccess, OtherUsers, OwnJunk };
    const struct {
        const char* what;
        Plant plant;
    } plants[] = {{"a symbolic link", Plant::Link},       {"a FIFO", Plant::Fifo},
                  {"a socket", Plant::Socket},            {"a folder", Plant::Folder},
                  {"a hard link", Plant::HardLink},       {"a file of mode 000", Plant::NoAccess},
                  {"another user's file", Plant::OtherUsers}, {"a file of the caller's that is no journal", Plant::OwnJunk}};
    for (const auto& p : plants) {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(p.what) + (beside ? " beside the file" : " in the temporary folder"));
            TempTree t;
            t.folder("tmp");
            t.folder("site");
            const std::string tmp = t.path("tmp");
            t.write("site/a.htm", "  a    b  \n");
            t.write("secret", "root's own\n");
            // Hard-linked: saved in place, behind a journal of its own.
            ASSERT_EQ(::link(t.path("site/a.htm").c_str(), t.path("site/a.txt").c_str()), 0);
            const std::string id = Identity(t.path("site/a.htm"));
            const std::string planted =
                beside ? t.path("site/.a.htm.sveltra-backup-" + id + "-x0x0x0") : tmp + "/sveltra-backup-" + id + "-x0x0x0";
            switch (p.plant) {
            case Plant::Link: ASSERT_EQ(::symlink(t.path("secret").c_str(), planted.c_str()), 0); break;
            case Plant::Fifo: ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0); break;
            case Plant::Socket: ASSERT_EQ(::mknod(planted.c_str(), S_IFSOCK | 0600, 0), 0); break;
            case Plant::Folder: ASSERT_EQ(::mkdir(planted.c_str(), 0700), 0); break;
            case Plant::HardLink: ASSERT_EQ(::link(t.path("secret").c_str(), planted.c_str()), 0); break;
            case Plant::NoAccess: test::WriteFileBytes(planted, "old bytes\n"); ASSERT_EQ(::chmod(planted.c_str(), 0), 0); break;
            case Plant::OtherUsers: test::WriteFileBytes(planted, "old bytes\n"); GiveTo(planted, kSecondUser); break;
            case Plant::OwnJunk: test::WriteFileBytes(planted, "old bytes\n"); break;
            }
            const Outcome r = RunAs(0, tmp, {"--verbose", t.path("site/a.htm")}, t);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.err.find(planted + ": passed over, "), std::string::npos) << r.err;
            EXPECT_EQ(t.read("site/a.htm"), "a b\n");
            EXPECT_EQ(t.read("secret"), "root's own\n");
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(planted)));
        }
    }
    // Junk of another user in a shared folder stops no check of it.
    TempTree t;
    t.folder("shared");
    t.write("shared/a.htm", "<p>a</p>\n");
    t.write("shared/.nothing.sveltra-backup-1-2-x0x0x0", "junk");
    GiveTo(t.path("shared/.nothing.sveltra-backup-1-2-x0x0x0"), kSecondUser);
    const Outcome r = RunAs(0, t.path("shared"), {"--check", t.path("shared")}, t);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// The mark names the journal wherever it is, so a run of another
// environment knows the half-written file and puts it back.
TEST(JournalProof, HalfWrittenFileIsKnownWhateverTheTemporaryFolder)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const std::string page = "   page    text   \n";
    for (const std::string laterTmp : {"other", ""}) {
        SCOPED_TRACE(laterTmp.empty() ? "the next run has no TMPDIR" : "the next run has another TMPDIR");
        TempTree t;
        if (!KeepsMarks(t.root())) GTEST_SKIP() << "no extended attributes here for the mark";
        ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
        for (const char* tmp : {"tmp", "other"}) {
            t.folder(tmp);
            ASSERT_EQ(::chmod(t.path(tmp).c_str(), 01777), 0);
        }
        // A folder the user may not write: the journal goes to the temporary folder.
        t.folder("site");
        ASSERT_EQ(::chmod(t.path("site").c_str(), 0755), 0);
        t.write("site/a.htm", page);
        GiveTo(t.path("site/a.htm"), kNobody);
        const std::string journal = InterruptAs(kNobody, t.path("tmp"), t.path("site/a.htm"), "HALF");
        ASSERT_EQ(journal.substr(0, t.path("tmp").size()), t.path("tmp"));

        const Outcome r =
            RunAs(kNobody, laterTmp.empty() ? "" : t.path(laterTmp), {t.path("site/a.htm")}, t);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, t.path("site/a.htm") + ": restored after an interrupted rewrite\n");
        EXPECT_EQ(t.read("site/a.htm"), "page text\n");
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
}

// Where a replacement has to move the old file aside (Windows without POSIX
// renames), a run killed between its steps leaves the file old or new under
// its own name once the next run has touched the folder.
TEST(JournalProof, ReplacementKilledBetweenItsRenamesIsOldOrNewAfterTheNextRun)
{
    const pid_t gone = StartCommand({"true"});
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    const std::string old = "  old    text  \n", fresh = "new text\n";
    enum class Expect { Old, New, Untouched };
    const struct {
        const char* what;
        std::string aside, temporary; // the names left beside; the file is missing when `temporary` is set
        bool named;
        Expect expect;
    } cases[] = {
        {"killed between the renames", ".a.htm.sveltra-old-" + dead + "-abcdef",
         ".a.htm.sveltra-tmp-" + dead + "-ghijkl", false, Expect::Old},
        {"killed before the old file was marked to go", ".a.htm.sveltra-old-" + dead + "-abcdef", "", true,
         Expect::New},
        {"its run still going", ".a.htm.sveltra-old-" + alive + "-abcdef", "", false, Expect::Untouched},
    };
    for (const auto& c : cases) {
        for (const bool onFolder : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (onFolder ? ", next run on the folder" : ", next run on the file"));
            TempTree t;
            t.folder("d");
            t.write("d/" + c.aside, old);
            if (!c.temporary.empty()) t.write("d/" + c.temporary, fresh);
            if (c.named) t.write("d/a.htm", fresh);
            const Outcome r = RunCli({"--actions", "none", onFolder ? t.path("d") : t.path("d/a.htm")});
            if (c.expect == Expect::Untouched) {
                EXPECT_EQ(r.status, onFolder ? 0 : 1);
                EXPECT_EQ(Entries(t.path("d")), std::vector<std::string>{c.aside});
                continue;
            }
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, c.expect == Expect::Old ? t.path("d/a.htm") + ": restored after an interrupted rewrite\n" : "");
            EXPECT_EQ(Entries(t.path("d")), std::vector<std::string>{"a.htm"});
            EXPECT_EQ(t.read("d/a.htm"), c.expect == Expect::Old ? old : fresh);
        }
    }
}

// A journal that cannot be removed after the new bytes are on disk fails
// the save, naming it; the file no longer names it, so no later run puts
// old bytes back over what the user writes next.
TEST(JournalProof, JournalThatCannotBeRemovedIsReported)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder append-only";
    TempTree t;
    t.folder("site");
    t.write("site/a.htm", "   a    b   \n");
    ASSERT_EQ(::link(t.path("site/a.htm").c_str(), t.path("site/a.txt").c_str()), 0);
    // Entries may be added to an append-only folder, never removed.
    if (RunCommand({"chattr", "+a", t.path("site")}).status != 0) GTEST_SKIP() << "no append-only folders here";
    const Outcome r = RunCli({t.path("site/a.htm")});
    RunCommand({"chattr", "-a", t.path("site")});
    const std::vector<std::string> journals = EntriesStartingWith(t.path("site"), ".a.htm.sveltra-backup-");
    ASSERT_EQ(journals.size(), 1u);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: " + t.path("site/a.htm") + ": saved, but its journal " +
                         t.path("site/" + journals[0]) + " could not be removed: Operation not permitted\n");
    EXPECT_EQ(t.read("site/a.htm"), "a b\n");

    t.write("site/a.htm", "<p>the user's edit</p>\n");
    const Outcome check = RunCli({"--check", t.path("site")});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(t.read("site/a.htm"), "<p>the user's edit</p>\n");
    EXPECT_EQ(EntriesStartingWith(t.path("site"), ".a.htm.sveltra-backup-"), std::vector<std::string>{});
}

// A journal that can go nowhere a later run would find it fails the save
// with the reason, and nothing is written.
TEST(JournalProof, MissingTemporaryFolderIsNamedWithItsReason)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempTree t;
    ASSERT_EQ(::chmod(t.root().c_str(), 0755), 0);
    t.folder("site");
    ASSERT_EQ(::chmod(t.path("site").c_str(), 0755), 0);
    t.write("site/a.htm", "   a    b   \n");
    GiveTo(t.path("site/a.htm"), kNobody);
    const Outcome r = RunAs(kNobody, t.path("none"), {t.path("site/a.htm")}, t);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sveltra-cli: Cannot create file " + t.path("site/a.htm") + ": No such file or directory\n");
    EXPECT_EQ(t.read("site/a.htm"), "   a    b   \n");
}

} // namespace
} // namespace sveltra
