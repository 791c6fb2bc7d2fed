// sveltra-cli's tree runs (-r), separate output (-o), check mode (--check)
// and progress line, run in the process with its streams in files.

#include "InProcessRun.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace sveltra::cli {
namespace {

using test::TempTree;

const std::string kPage = " <p>  x </p>\r\n\r\n"; // the default actions make it kDone
const std::string kDone = "<p> x </p>\r\n";

// Every file below `root` (links and dot files too) with what identifies
// its content and last change, so a run that writes anything shows.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string state = std::to_string(info.st_ino) + "/" + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec) + "/" + std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode)) state += "/" + TempTree::ReadFile(entry.path());
        files[entry.path().lexically_relative(root)] = state;
    }
    return files;
}

// site/ holds pages at three depths, pages in hidden folders, a link to a
// folder outside and a link to a page; outside/ is what the links lead to.
void MakeSite(const TempTree& t)
{
    for (const char* folder : {"site", "site/sub", "site/sub/deeper", "site/.hidden", "site/sub/.git", "outside"})
        t.folder(folder);
    for (const char* page : {"site/a.htm", "site/sub/b.htm", "site/sub/deeper/c.htm", "site/.hidden/d.htm",
                             "site/sub/.git/e.htm", "outside/f.htm"})
        t.write(page, kPage);
    t.write("site/sub/notes.txt", kPage);
    t.symlink("../outside", "site/linked");
    t.symlink("../a.htm", "site/sub/link.htm");
}

TEST(TreeRun, ExitStatusOfEachMode)
{
    const struct {
        std::vector<std::string> args; // "@" stands for the site folder
        int status;
    } cases[] = {
        {{"-r", "@"}, 0},
        {{"--check", "@"}, 1},                           // a.htm would change
        {{"--check", "-r", "--keep", "all", "@"}, 1},
        {{"--check", "--mask", "*.none", "@"}, 0},       // nothing to change
        {{"--check", "@/missing.htm"}, 1},
        {{"-o"}, 2},
        {{"@", "--output"}, 2},
        {{"-o", "@/a.htm", "@/sub"}, 2},                 // output is a file
        {{"-o", "@/sub", "@"}, 2},
        {{"-r", "-o", "@/../copy", "@"}, 0},
    };
    for (const auto& c : cases) {
        TempTree t;
        MakeSite(t);
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            if (arg.starts_with('@')) arg = t.path("site") + arg.substr(1);
            args.push_back(arg);
        }
        EXPECT_EQ(RunIn(args).status, c.status) << ::testing::PrintToString(c.args);
    }
}

TEST(TreeRun, RecursiveRunEntersVisibleRealFoldersOnly)
{
    TempTree t;
    MakeSite(t);
    const Outcome plain = RunIn({"--verbose", t.path("site")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(t.read("site/sub/b.htm"), kPage); // no -r, no sub-folders

    const Outcome r = RunIn({"-r", "--verbose", t.path("site")});
    EXPECT_EQ(r.status, 0);
    // Files of a folder first, then its sub-folders in name order.
    EXPECT_EQ(r.err, t.path("site/a.htm") + ": 12 -> 12 bytes\n" + t.path("site/sub/b.htm") + ": 16 -> 12 bytes\n" +
                         t.path("site/sub/link.htm") + ": symbolic link, passed over\n" +
                         t.path("site/sub/deeper/c.htm") + ": 16 -> 12 bytes\n" +
                         "total: 3 files, 44 -> 36 bytes (18.18% saved)\n");
    for (const char* done : {"site/a.htm", "site/sub/b.htm", "site/sub/deeper/c.htm"}) EXPECT_EQ(t.read(done), kDone);
    for (const char* untouched : {"site/.hidden/d.htm", "site/sub/.git/e.htm", "outside/f.htm", "site/sub/notes.txt"})
        EXPECT_EQ(t.read(untouched), kPage) << untouched;
}

TEST(TreeRun, OutputInsideTheInputOrAroundItIsRefusedAndNothingIsWritten)
{
    const struct {
        std::vector<std::string> args; // "@" stands for the temporary root
        std::string message;
    } cases[] = {
        {{"-o", "@/site/out", "@/site"}, "output folder '@/site/out' lies inside the input folder '@/site'"},
        {{"-r", "-o", "@/site/sub/new/deeper", "@/site"},
         "output folder '@/site/sub/new/deeper' lies inside the input folder '@/site'"},
        {{"-o", "@/site", "@/site"}, "output folder '@/site' is the input folder '@/site'"},
        {{"-o", "@/site/linked/x", "@/outside"}, // inside outside/ through a link
         "output folder '@/site/linked/x' lies inside the input folder '@/outside'"},
        {{"-r", "-o", "@", "@/site"}, "input folder '@/site' lies inside the output folder '@'"},
        {{"-o", "@/site", "@/site/sub/b.htm"}, "input '@/site/sub/b.htm' lies inside the output folder '@/site'"},
        {{"-o", "@/site", "@/outside/to-a.htm"}, // the link's target is in the output
         "input '@/outside/to-a.htm' lies inside the output folder '@/site'"},
    };
    for (const auto& c : cases) {
        TempTree t;
        MakeSite(t);
        t.symlink("../site/a.htm", "outside/to-a.htm");
        const auto before = Snapshot(t.root());
        const auto fill = [&](std::string text) {
            for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1))
                text.replace(at, 1, t.root());
            return text;
        };
        std::vector<std::string> args;
        for (const std::string& arg : c.args) args.push_back(fill(arg));
        const Outcome r = RunIn(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), "sveltra-cli: " + fill(c.message) + "\n");
        EXPECT_EQ(Snapshot(t.root()), before) << c.message;
    }
}

TEST(TreeRun, CheckWritesNothingAndListsWhatWouldChange)
{
    TempTree t;
    MakeSite(t);
    t.write("site/sub/deeper/c.htm", kDone); // already optimized
    const auto before = Snapshot(t.root());

    const Outcome r = RunIn({"--check", "-r", t.path("site")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, t.path("site/a.htm") + "\n" + t.path("site/sub/b.htm") + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Snapshot(t.root()), before);

    const Outcome verbose = RunIn({"--check", "-r", "--verbose", "--keep", "all", t.path("site/sub"), t.path("outside")});
    EXPECT_EQ(verbose.status, 1);
    EXPECT_EQ(verbose.out, t.path("site/sub/b.htm") + ": would save 4 bytes (16 -> 12)\n" + t.path("outside/f.htm") +
                               ": would save 4 bytes (16 -> 12)\n");
    EXPECT_EQ(verbose.err, t.path("site/sub/link.htm") + ": symbolic link, passed over\n" +
                               "total: 3 files, 2 would change, 44 -> 36 bytes (18.18% saved)\n");
    EXPECT_EQ(Snapshot(t.root()), before);

    // Nothing left to change: exit 0, even with an output folder named.
    ASSERT_EQ(RunIn({"-r", t.path("site")}).status, 0);
    const Outcome clean = RunIn({"--check", "-o", t.path("copy"), t.path("site")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out + clean.err, "");
    EXPECT_FALSE(std::filesystem::exists(t.path("copy")));
}

TEST(TreeRun, OutputMirrorsTheTreeAndNeverTouchesTheInput)
{
    TempTree t;
    MakeSite(t);
    t.folder("copy");
    t.folder("copy/sub");
    t.write("copy/a.htm", "old result");
    t.write("copy/secret.htm", "secret");
    t.symlink("../secret.htm", "copy/sub/b.htm"); // replaced, never written through
    const auto input = Snapshot(t.path("site"));

    const Outcome r = RunIn({"-r", "-o", t.path("copy"), t.path("site"), t.path("outside/f.htm")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(Snapshot(t.path("site")), input);
    EXPECT_EQ(t.read("copy/secret.htm"), "secret");

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(t.path("copy"))) {
        if (!entry.is_directory()) files.push_back(entry.path().lexically_relative(t.path("copy")));
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.htm", "f.htm", "secret.htm", "sub/b.htm", "sub/deeper/c.htm"}));
    for (const char* result : {"copy/a.htm", "copy/f.htm", "copy/sub/b.htm", "copy/sub/deeper/c.htm"}) {
        EXPECT_EQ(t.read(result), kDone) << result;
        struct stat info {};
        ::lstat(t.path(result).c_str(), &info);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << result;
    }

    // Two inputs that would end in one output file: the second fails alone.
    t.folder("other");
    t.write("other/a.htm", kPage);
    const Outcome clash = RunIn({"-o", t.path("copy2"), t.path("site/a.htm"), t.path("other/a.htm")});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "sveltra-cli: " + t.path("other/a.htm") + ": " + t.path("copy2/a.htm") +
                             " already holds the result of another input\n");
    EXPECT_EQ(t.read("copy2/a.htm"), kDone);

    // Names that differ in case only are two files here.
    t.write("other/A.HTM", kPage);
    const Outcome cases = RunIn({"-o", t.path("copy3"), t.path("site/a.htm"), t.path("other/A.HTM")});
    EXPECT_EQ(cases.status, 0) << cases.err;
    EXPECT_EQ(t.read("copy3/a.htm"), kDone);
    EXPECT_EQ(t.read("copy3/A.HTM"), kDone);
}

TEST(TreeRun, OutputBlockedByAFileWhereAFolderGoesFailsThoseFilesOnly)
{
    TempTree t;
    MakeSite(t);
    t.folder("copy");
    t.write("copy/sub", "a file, not a folder");
    const Outcome r = RunIn({"-r", "-o", t.path("copy"), t.path("site")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(t.path("site/sub/b.htm") + ": " + t.path("copy/sub/b.htm") + ": "), std::string::npos)
        << r.err;
    EXPECT_EQ(t.read("copy/a.htm"), kDone);
    EXPECT_EQ(t.read("copy/sub"), "a file, not a folder");
}

// A clock that moves a fixed step each time it is read.
MonotonicClock SteppingClock(double step)
{
    auto now = std::make_shared<double>(0);
    return [now, step] { return *now += step; };
}

TEST(TreeRun, ProgressLineOnlyOnATerminalAndNotWhenQuiet)
{
    TempTree t;
    t.folder("site");
    for (int i = 0; i < 8; ++i) t.write("site/p" + std::to_string(i) + ".htm", kPage);
    const auto terminal = [](std::FILE*) { return true; };

    const Outcome shown = RunIn({"--check", t.path("site")}, "", {terminal, SteppingClock(0.25)});
    EXPECT_EQ(shown.status, 1);
    EXPECT_NE(shown.err.find("\r8 of 8 files, "), std::string::npos) << shown.err;
    // Taken away at the end: the last thing written is a blank line returned over.
    const std::size_t lastReturn = shown.err.rfind('\r');
    ASSERT_NE(lastReturn, std::string::npos);
    EXPECT_EQ(lastReturn, shown.err.size() - 1);
    const std::size_t blankStart = shown.err.rfind('\r', lastReturn - 1);
    EXPECT_EQ(shown.err.find_first_not_of(' ', blankStart + 1), lastReturn);

    EXPECT_EQ(RunIn({"--check", "--quiet", t.path("site")}, "", {terminal, SteppingClock(0.25)}).err, "");
    EXPECT_EQ(RunIn({"--check", t.path("site")}, "", {[](std::FILE*) { return false; }, SteppingClock(0.25)}).err, "");
    // A run shorter than a second shows nothing either.
    EXPECT_EQ(RunIn({"--check", t.path("site")}, "", {terminal, SteppingClock(0.01)}).err, "");
}

} // namespace
} // namespace sveltra::cli
