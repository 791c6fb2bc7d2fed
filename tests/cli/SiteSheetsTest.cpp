// The site's style sheets as a run reads them: where an address leads, what
// is refused, and the run that heeds them.

#include "InProcessRun.h"
#include "cli/SiteSheets.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace sveltra::cli {
namespace {

using test::TempTree;

// site/ with its sheets, a page two folders down, links in and out of it,
// and outside/ beside it.
void MakeSite(const TempTree& t)
{
    for (const char* folder : {"site", "site/css", "site/docs", "site/css/dir.css", "outside"}) t.folder(folder);
    t.write("site/css/pre.css", ".w { white-space: pre }");
    t.write("site/css/main.css", "@import 'pre.css';\n@import url(/css/root.css);\ncode{white-space:pre-line}");
    t.write("site/css/root.css", "/* rules */ #r, .r > b { white-space: pre-wrap }");
    t.write("site/css/loop.css", "@import 'loop.css'; .loop { white-space: pre }");
    t.write("site/css/big.css", std::string(SiteSheets::kLargestSheet + 1, ' ') + ".big{white-space:pre}");
    t.write("site/sp ace.css", ".s{white-space:break-spaces}");
    t.write("site/docs/page.html", "<p>");
    t.write("outside/x.css", ".x{white-space:pre}");
    t.fifo("site/css/fifo.css");
    t.symlink("css/pre.css", "site/in.css");
    t.symlink("../outside/x.css", "site/out.css");
}

struct SheetCase {
    const char* name;
    const char* address;  // as the page site/docs/page.html writes it
    bool root;            // site/ is the site root
    const char* selectors;  // joined by ','; "-" when the sheet is not read
    const char* note;       // what the note says, or "" for none
};

const SheetCase kCases[] = {
    {"RelativeToThePage", "../css/pre.css", true, ".w", ""},
    {"SlashFromTheRoot", "/css/pre.css", true, ".w", ""},
    {"SlashWithoutRoot", "/css/pre.css", false, "-", "no site root is known"},
    {"ImportsFirstInOrder", "../css/main.css", true, ".w,#r,.r > b,code", ""},
    {"ImportOfItselfReadOnce", "../css/loop.css", true, ".loop", ""},
    {"DotsOutOfTheRoot", "../../outside/x.css", true, "-", "outside the site root"},
    {"LinkOutOfTheRoot", "../out.css", true, "-", "outside the site root"},
    {"LinkInsideTheRoot", "../in.css", true, ".w", ""},
    {"WithoutRootAnywhere", "../../outside/x.css", false, ".x", ""},
    {"QueryFragmentAndEscapes", " ../sp%20ace.css?v=3#top ", true, ".s", ""},
    {"PastTheSizeLimit", "../css/big.css", true, "-", "4 MB"},
    {"FolderIsNoSheet", "../css/dir.css", true, "-", "not a regular file"},
    {"FifoIsNoSheet", "../css/fifo.css", true, "-", "not a regular file"},
    {"Missing", "../css/none.css", true, "-", "No such file or directory"},
    {"Http", "https://example.com/a.css", true, "-", "not a file of the site"},
    {"SchemeRelative", "//cdn.example.com/a.css", true, "-", "not a file of the site"},
    {"Data", "data:text/css,.d{white-space:pre}", true, "-", "not a file of the site"},
};

class SheetTable : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetTable, ReadsWhatTheSiteHoldsAndNothingElse)
{
    TempTree t;
    MakeSite(t);
    std::vector<std::string> notes;
    SiteSheets sheets([&](const std::string& note) { notes.push_back(note); });
    const SheetCase& row = GetParam();
    const auto page = sheets.ForPage(t.path("site/docs/page.html"), row.root ? t.path("site") : "");
    ASSERT_NE(page, nullptr);
    const auto selectors = page->Selectors(row.address);
    std::string joined = "-";
    if (selectors) {
        joined.clear();
        for (const std::string& selector : *selectors) joined += (joined.empty() ? "" : ",") + selector;
    }
    EXPECT_EQ(joined, row.selectors);
    if (*row.note == '\0') {
        EXPECT_TRUE(notes.empty()) << notes.front();
    } else {
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes.front().find(row.note), std::string::npos) << notes.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, SheetTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A sheet is read once per run: a later page that links it gets the rules
// first read, and a sheet not read is told of once.
TEST(SiteSheets, EachSheetIsReadAndToldOfOncePerRun)
{
    TempTree t;
    MakeSite(t);
    std::vector<std::string> notes;
    SiteSheets sheets([&](const std::string& note) { notes.push_back(note); });
    const auto first = sheets.ForPage(t.path("site/docs/page.html"), t.path("site"));
    ASSERT_TRUE(first->Selectors("../css/pre.css"));
    EXPECT_FALSE(first->Selectors("https://example.com/a.css"));
    t.write("site/css/pre.css", ".changed { white-space: pre }");
    const auto second = sheets.ForPage(t.path("site/page.html"), t.path("site"));
    const auto again = second->Selectors("css/pre.css");
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, SheetSelectors{".w"});
    EXPECT_FALSE(second->Selectors("https://example.com/a.css"));
    EXPECT_EQ(notes.size(), 1u);
}

// The page's indented clause is drawn as written once its linked sheet is
// read: in place, with -o and on standard input placed by --stdin-name;
// without a place standard input reads no sheet. The sheet that cannot be
// read fails no page, and --verbose tells of it once for the whole run.
TEST(SiteSheets, RunsKeepWhatTheLinkedSheetKeeps)
{
    const std::string page =
        "<link rel=stylesheet href=/css/pre.css><link rel=stylesheet href=https://example.com/a.css>\n"
        "<div class=w>where\n    T: Clone</div>\n<p>a\n   b</p>\n";
    const std::string kept = "<div class=w>where\n    T: Clone</div>";
    const std::string trimmed = "<div class=w>where\nT: Clone</div>";
    TempTree t;
    MakeSite(t);
    t.write("site/docs/a.html", page);
    t.write("site/docs/b.html", page);

    const Outcome output = RunIn({"--verbose", "-r", "-o", t.path("out"), t.path("site")});
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_NE(t.read("out/docs/a.html").find(kept), std::string::npos) << t.read("out/docs/a.html");
    EXPECT_NE(t.read("out/docs/b.html").find(kept), std::string::npos);
    std::size_t told = 0;
    for (std::size_t at = output.err.find("https://example.com/a.css not read"); at != std::string::npos;
         at = output.err.find("https://example.com/a.css not read", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << output.err;

    // A file alone has no root for '/', unless it is given.
    const Outcome alone = RunIn({t.path("site/docs/a.html")});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(t.read("site/docs/a.html").find(trimmed), std::string::npos) << t.read("site/docs/a.html");
    const Outcome rooted = RunIn({"--best", "--site-root", t.path("site"), t.path("site/docs/b.html")});
    EXPECT_EQ(rooted.status, 0) << rooted.err;
    EXPECT_NE(t.read("site/docs/b.html").find(kept), std::string::npos) << t.read("site/docs/b.html");

    const Outcome placed =
        RunIn({"--site-root", t.path("site"), "--stdin-name", t.path("site/docs/c.html"), "-"}, page);
    EXPECT_NE(placed.out.find(kept), std::string::npos) << placed.out;
    const Outcome nowhere = RunIn({"--stdin-name", t.path("site/docs/c.html"), "-"}, page);
    EXPECT_NE(nowhere.out.find(trimmed), std::string::npos) << nowhere.out;
}

} // namespace
} // namespace sveltra::cli
