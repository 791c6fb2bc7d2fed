// Argument parsing of sveltra-cli.

#include "cli/CommandLine.h"
#include "cli/Run.h"
#include "cli/ShownPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <sstream>
#include <string_view>

#include <optional>
#include <string>
#include <vector>

namespace sveltra::cli {
namespace {

// Builds ActionFlags in aggregate order trim, spaces, comments, empty, join, so each table row can
// write its flags as five 0/1 values that convert to bool.
ActionFlags Flags(bool trim, bool spaces, bool comments, bool empty, bool join)
{
    return {trim, spaces, comments, empty, join};
}

// Duplicates are accepted and 'all' anywhere gives every flag. The lists ParseActionList must
// refuse are: empty, a trailing comma (an empty word), a capitalised name, 'none' beside any other
// word, and a space in place of a comma.
TEST(ParseActionList, NamesMapToTheirOwnFlagInAnyOrder)
{
    const struct {
        const char* list;
        std::optional<ActionFlags> expected;
    } cases[] = {
        {"trim", Flags(1, 0, 0, 0, 0)},
        {"spaces", Flags(0, 1, 0, 0, 0)}, // without trim, unlike the window
        {"comments", Flags(0, 0, 1, 0, 0)},
        {"empty", Flags(0, 0, 0, 1, 0)},
        {"join", Flags(0, 0, 0, 0, 1)},
        {"none", ActionFlags::none()},
        {"join,trim,trim", Flags(1, 0, 0, 0, 1)},
        {"empty,comments,spaces,trim,join", ActionFlags::all()},
        {"all", ActionFlags::all()}, // as --keep takes it
        {"trim,all", ActionFlags::all()},
        {"", std::nullopt},
        {"trim,", std::nullopt},
        {"Trim", std::nullopt},
        {"none,trim", std::nullopt},
        {"all,none", std::nullopt},
        {"trim spaces", std::nullopt},
    };
    // The list is streamed after a failure so the failing case names its own input.
    for (const auto& c : cases) EXPECT_EQ(ParseActionList(c.list), c.expected) << c.list;
}

TEST(ParseKeepList, NamesAddUpAndAllTakesEveryKind)
{
    // pre is a const base reused below, so With must hand back a new set; "noindex,pre,pre"
    // expects pre plus Noindex, showing order is free and repeats collapse.
    const KeepSet pre = KeepSet().With(KeptKind::Pre);
    // The seven region names together must give Regions(), and adding spacing reaches All().
    // 'none' alone parses to the empty set but is refused beside another word.
    const struct {
        const char* list;
        std::optional<KeepSet> expected;
    } cases[] = {
        {"pre", pre},
        {"textarea", KeepSet().With(KeptKind::Textarea)},
        {"script", KeepSet().With(KeptKind::Script)},
        {"style", KeepSet().With(KeptKind::Style)},
        {"conditional", KeepSet().With(KeptKind::Conditional)},
        {"ssi", KeepSet().With(KeptKind::Ssi)},
        {"noindex", KeepSet().With(KeptKind::Noindex)},
        {"noindex,pre,pre", pre.With(KeptKind::Noindex)},
        {"all", KeepSet::All()},
        {"pre,all", KeepSet::All()},
        {"spacing", KeepSet().With(KeptKind::Spacing)},
        {"pre,textarea,script,style,conditional,ssi,noindex", KeepSet::Regions()},
        {"pre,textarea,script,style,conditional,ssi,noindex,spacing", KeepSet::All()},
        {"", std::nullopt},
        {"pre,", std::nullopt},
        {"PRE", std::nullopt},
        {"none", KeepSet()},
        {"pre,none", std::nullopt},
        {"pre script", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseKeepList(c.list), c.expected) << c.list;
}

// Without --keep the set is All. The first --keep replaces that default, and each later --keep
// adds to it. This holds in both the '--keep X' and '--keep=X' forms, and also after a path. A
// missing or empty value reports "needs a list", and an empty word between commas is reported as
// ''.
TEST(ParseCommandLine, KeepListsInBothFormsAddUpAndReplaceKeepingAll)
{
    using Args = std::vector<std::string>;
    // No --keep at all leaves the default of every kind kept.
    EXPECT_EQ(ParseCommandLine(Args{"a"}).options.keep, KeepSet::All());
    EXPECT_EQ(ParseCommandLine(Args{"--keep", "none", "a"}).options.keep, KeepSet());
    // The first --keep drops the default, so 'none' then 'pre' leaves only Pre and not All.
    EXPECT_EQ(ParseCommandLine(Args{"--keep", "none", "--keep", "pre", "a"}).options.keep,
              KeepSet().With(KeptKind::Pre));
    // The second --keep comes after the path and still counts, while the path list holds only "a".
    const ParsedCommandLine both = ParseCommandLine(Args{"--keep", "pre", "a", "--keep=ssi,style"});
    EXPECT_EQ(both.request, Request::Run);
    EXPECT_EQ(both.options.keep, KeepSet().With(KeptKind::Pre).With(KeptKind::Ssi).With(KeptKind::Style));
    EXPECT_EQ(both.options.paths, Args{"a"});
    EXPECT_EQ(ParseCommandLine(Args{"a", "--keep"}).error, "option --keep needs a list of regions");
    EXPECT_EQ(ParseCommandLine(Args{"--keep=", "a"}).error, "option --keep needs a list of regions");
    EXPECT_EQ(ParseCommandLine(Args{"--keep", "pre,,ssi", "a"}).error,
              "unknown region '' in --keep (known: pre, textarea, script, style, conditional, ssi, noindex, spacing, all, none)");
    EXPECT_EQ(ParseCommandLine(Args{"--keep=pre,Script", "a"}).error,
              "unknown region 'Script' in --keep (known: pre, textarea, script, style, conditional, ssi, noindex, spacing, all, none)");
}

TEST(ParseCommandLine, BestTakesEverySavingAllActionsAndKeepsAllButConditionalComments)
{
    using Args = std::vector<std::string>;
    // Without --best, savings and action flags stay at their default-constructed values.
    const Options plain = ParseCommandLine(Args{"a"}).options;
    EXPECT_EQ(plain.savings, SavingKinds());
    EXPECT_EQ(plain.flags, ActionFlags());
    const Options best = ParseCommandLine(Args{"--best", "a"}).options;
    EXPECT_EQ(best.savings, SavingKinds::All());
    EXPECT_EQ(best.flags, ActionFlags::all());
    // --best sets its own keep set, BestKeep. The two checks below pin its contents: Conditional
    // left out, Pre kept.
    EXPECT_EQ(best.keep, BestKeep());
    EXPECT_FALSE(best.keep.Has(KeptKind::Conditional));
    EXPECT_TRUE(best.keep.Has(KeptKind::Pre));
    // Options given with it have their say.
    EXPECT_TRUE(ParseCommandLine(Args{"--best", "--keep", "conditional", "a"}).options.keep.Has(KeptKind::Conditional));
    EXPECT_EQ(ParseCommandLine(Args{"--keep=none", "--best", "a"}).options.keep, KeepSet());
    // A later --actions replaces --best's flags entirely, giving exactly what 'trim' alone parses
    // to.
    EXPECT_EQ(ParseCommandLine(Args{"--best", "--actions", "trim", "a"}).options.flags, *ParseActionList("trim"));
    SavingKinds quotes;
    quotes.quotes = true;
    // --savings likewise replaces the set --best chose, leaving only quotes.
    EXPECT_EQ(ParseCommandLine(Args{"--best", "--savings=quotes", "a"}).options.savings, quotes);
    SavingKinds two = quotes;
    two.endTags = true;
    // Names in --savings add up, and 'end-tags' maps to the endTags field.
    EXPECT_EQ(ParseCommandLine(Args{"--savings", "end-tags,quotes", "a"}).options.savings, two);
    // --savings all leaves the keep set at its default; unlike --best, it does not touch what is
    // kept.
    EXPECT_EQ(ParseCommandLine(Args{"--savings", "all", "a"}).options.keep, KeepSet::All());
    EXPECT_EQ(ParseCommandLine(Args{"--savings", "quotes,x", "a"}).request, Request::UsageError);
    // Unlike --keep, --savings is a one-value option, so a second use is a usage error.
    EXPECT_EQ(ParseCommandLine(Args{"--savings", "quotes", "--savings", "class", "a"}).error,
              "option --savings given twice");
}

TEST(ParseCommandLine, LineEndsDefaultToTheFilesOwn)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(ParseCommandLine(Args{"a"}).options.lineEnds, LineEnds::Auto);
    EXPECT_EQ(ParseCommandLine(Args{"--line-ends", "crlf", "a"}).options.lineEnds, LineEnds::Crlf);
    EXPECT_EQ(ParseCommandLine(Args{"a", "--line-ends=lf"}).options.lineEnds, LineEnds::Lf);
    EXPECT_EQ(ParseCommandLine(Args{"--line-ends=crlf", "--line-ends", "auto", "a"}).options.lineEnds, LineEnds::Auto);
    // A trailing --line-ends with no value, or a value in the wrong case, is a usage error that
    // names the known values.
    EXPECT_EQ(ParseCommandLine(Args{"a", "--line-ends"}).error, "option --line-ends needs auto, lf or crlf");
    EXPECT_EQ(ParseCommandLine(Args{"--line-ends", "CRLF", "a"}).error,
              "unknown line ends 'CRLF' (known: auto, lf, crlf)");
}

TEST(ParseCommandLine, OptionsAndPaths)
{
    using Args = std::vector<std::string>;
    // Each row gives the arguments, the expected request and the error text. Flags, mask, verbose
    // and paths are compared only for Run rows, so other rows carry placeholders there.
    const struct {
        Args args;
        Request request;
        ActionFlags flags;
        std::string mask;
        bool verbose;
        Args paths;
        std::string error;
    } cases[] = {
        {{"a.htm"}, Request::Run, ActionFlags{}, "*.htm*", false, {"a.htm"}, ""},
        {{"--actions", "none", "--mask", "*.txt", "--verbose", "d", "-"},
         Request::Run, ActionFlags::none(), "*.txt", true, {"d", "-"}, ""},
        {{"a", "--actions=join", "b", "--mask="}, Request::Run, Flags(0, 0, 0, 0, 1), "", false, {"a", "b"}, ""},
        // An option that takes one value, given twice, would silently lose one.
        {{"--actions", "trim", "--actions", "empty", "x"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "option --actions given twice"},
        {{"--mask=*.htm", "x", "--mask", "*.htm"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "option --mask given twice"},
        {{"-o", "out", "x", "--output=out2"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "option -o/--output given twice"},
        {{"--line-ends", "lf", "x", "--line-ends=crlf"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "option --line-ends given twice"},
        {{"--verbose", "x", "--verbose"}, Request::Run, ActionFlags{}, "*.htm*", true, {"x"}, ""},
        {{"--", "--verbose", "-"}, Request::Run, ActionFlags{}, "*.htm*", false, {"--verbose", "-"}, ""},
        {{"--help", "--bogus"}, Request::Help, ActionFlags{}, "*.htm*", false, {}, ""},
        {{"x", "--version"}, Request::Version, ActionFlags{}, "*.htm*", false, {"x"}, ""},
        {{}, Request::UsageError, ActionFlags{}, "*.htm*", false, {}, "no path given"},
        {{"--verbose"}, Request::UsageError, ActionFlags{}, "*.htm*", true, {}, "no path given"},
        {{"--bogus", "--help"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {}, "unknown option '--bogus'"},
        {{"-v", "x"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {}, "unknown option '-v'"},
        {{"x", "--actions"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {}, "option --actions needs a list of actions"},
        {{"--actions", "trim,foo,x", "a"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "unknown action 'foo' in --actions (known: trim, spaces, comments, empty, join, all, none)"},
        {{"--actions=trim,,empty", "a"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "unknown action '' in --actions (known: trim, spaces, comments, empty, join, all, none)"},
        {{"--actions", "trim,none", "a"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {},
         "'none' in --actions stands alone, not in 'trim,none'"},
        {{"x", "--mask"}, Request::UsageError, ActionFlags{}, "*.htm*", false, {}, "option --mask needs a mask"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Each argument is bracketed so empty strings and spaces stay visible in a failure
        // message.
        for (const auto& a : c.args) shown += "[" + a + "]";
        const ParsedCommandLine parsed = ParseCommandLine(c.args);
        EXPECT_EQ(parsed.request, c.request) << shown;
        EXPECT_EQ(parsed.error, c.error) << shown;
        // Rows that do not run stop here, since their remaining fields are placeholders.
        if (c.request != Request::Run) continue;
        EXPECT_EQ(parsed.options.flags, c.flags) << shown;
        EXPECT_EQ(parsed.options.mask, c.mask) << shown;
        EXPECT_EQ(parsed.options.verbose, c.verbose) << shown;
        EXPECT_EQ(parsed.options.paths, c.paths) << shown;
    }
}

// Every word of the lists is named in --help's "Lists:" paragraph, which the
// bash completion is made from, and is taken by its option; the paragraph
// keeps to the width of the rest.
TEST(HelpText, ListsEveryWordEachOptionTakes)
{
    const std::string help = HelpText();
    // The leading newline means "Lists: " must start a line of the help text.
    const std::size_t lists = help.find("\nLists: ");
    ASSERT_NE(lists, std::string::npos);
    // The paragraph runs from "Lists:" to the end of the help text.
    std::string paragraph = help.substr(lists + 1);
    // Newlines become spaces so a sentence wrapped over lines is read whole.
    std::replace(paragraph.begin(), paragraph.end(), '\n', ' ');
    // "--keep takes pre, textarea ... or all;" gives {pre, textarea, ..., all}.
    const auto taken = [&](std::string_view option) {
        std::vector<std::string> words;
        const std::size_t start = paragraph.find(std::string(option) + " takes ");
        // A missing sentence yields no words, which then fails against the non-empty word list.
        if (start == std::string::npos) return words;
        // The sentence ends at the next ';' or '.'. If neither follows, npos minus start is huge
        // and substr stops at the end of the text.
        std::string sentence = paragraph.substr(start, paragraph.find_first_of(";.", start) - start);
        std::replace(sentence.begin(), sentence.end(), ',', ' ');
        std::istringstream in(sentence);
        // After commas turn into spaces, "--keep takes pre, textarea or all" leaves pre, textarea,
        // all. Words must appear in the same order as the word list.
        for (std::string word; in >> word;)
            if (word != option && word != "takes" && word != "or") words.push_back(word);
        return words;
    };
    // Converts a span of string_view to a vector of string so it compares with what taken returns.
    const auto asStrings = [](std::span<const std::string_view> words) {
        return std::vector<std::string>(words.begin(), words.end());
    };
    EXPECT_EQ(taken("--actions"), asStrings(ActionWords()));
    EXPECT_EQ(taken("--keep"), asStrings(KeepWords()));
    EXPECT_EQ(taken("--line-ends"), asStrings(LineEndWords()));
    // EXPECT_TRUE on an optional checks only that parsing succeeded, so 'none', which parses to an
    // empty set, still passes.
    for (const std::string_view word : ActionWords()) EXPECT_TRUE(ParseActionList(word)) << word;
    for (const std::string_view word : KeepWords()) EXPECT_TRUE(ParseKeepList(word)) << word;
    for (const std::string_view word : LineEndWords()) EXPECT_TRUE(ParseLineEnds(word)) << word;
    std::istringstream lines(help.substr(lists + 1));
    // Every line from "Lists:" to the end must fit in 79 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79U) << line;
    // A word for every action and kind: one added without its word fails here.
    const auto joined = [](std::span<const std::string_view> words) {
        std::string list;
        for (const std::string_view word : words)
            if (word != "all" && word != "none") list += (list.empty() ? "" : ",") + std::string(word);
        return list;
    };
    // Joining every other word must give all flags and every kept kind, so each one needs its own
    // word.
    EXPECT_EQ(ParseActionList(joined(ActionWords())), ActionFlags::all());
    EXPECT_EQ(ParseKeepList(joined(KeepWords())), KeepSet::All());
}

// Reads a temporary stream back from its start and closes it, so the caller must not touch the
// stream afterwards.
std::string ReadBack(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    std::fclose(stream);
    return text;
}

// One rule for the end of every message sveltra-cli writes to standard
// error, and the usage hint after it: no full stop (unless the line ends with
// a name that has one of its own), whether the message comes from the
// options, a path or the system.
TEST(Messages, NoLineEndsWithAFullStop)
{
    // Each run is expected to fail with a non-zero result and some text on standard error. The
    // runs cover option errors, missing paths and a bad mask or output.
    const std::vector<std::string> runs[] = {
        {},
        {"--bogus", "x"},
        {"nope-missing.htm"},
        {"--check", "--verbose", "nope-missing.htm", "nope-missing-too"},
        {"--actions", "trim,foo", "x"},
        {"--actions", "none,trim", "x"},
        {"--actions"},
        {"--keep", "pre,x", "x"},
        {"--keep=", "x"},
        {"--line-ends", "cr", "x"},
        {"--mask", "a", "--mask", "b", "x"},
        {"--mask", "../*.htm", "."},
        {"-o", ".", "."},
        {"x", "-o"},
    };
    for (const auto& args : runs) {
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(in && out && err);
        // Standard input, output and error are temporary files, so what the run writes can be read
        // back.
        EXPECT_NE(RunCli(args, in, out, err, {[](std::FILE*) { return false; }, SteadyClock()}), 0) << shown;
        std::fclose(in);
        // Output is read back only to close the file; its text is not checked.
        ReadBack(out);
        std::string said = ReadBack(err);
        EXPECT_NE(said, "") << shown;
        // The synopsis after a usage error ends in "PATH...", which is no message.
        if (said.ends_with(UsageText())) said.resize(said.size() - UsageText().size());
        EXPECT_FALSE(UsageText().ends_with(".\n"));
        // Something must remain after stripping, so each failure writes its own message besides
        // the synopsis.
        EXPECT_NE(said, "") << shown;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            EXPECT_FALSE(!line.empty() && line.back() == '.') << shown << ": " << line;
    }
}

// Names that could forge a line or hide text are escaped, each as the shell
// reads it back; others stand as they are.
TEST(ShownPath, EscapesWhatCouldForgeALine)
{
    // Plain names, including non-ASCII UTF-8, come out unchanged, and QuotedPath wraps them in
    // single quotes. Control characters, invalid UTF-8, C1 controls, line separators and direction
    // overrides switch both forms to $'...', which uses \n, \t, \r or \xHH escapes and escapes
    // backslash and quote.
    const struct {
        std::string path, shown, quoted;
    } cases[] = {
        {"/site/a.htm", "/site/a.htm", "'/site/a.htm'"},
        {"/site/a b's \u043f.htm", "/site/a b's \u043f.htm", "'/site/a b's \u043f.htm'"},
        {"/site/a\nb.htm", "$'/site/a\\nb.htm'", "$'/site/a\\nb.htm'"},
        {"\t\r\x1b\x7f", "$'\\t\\r\\x1b\\x7f'", "$'\\t\\r\\x1b\\x7f'"},
        {"q'\\\x01", "$'q\\'\\\\\\x01'", "$'q\\'\\\\\\x01'"},
        {"\xf2\xe5.htm", "$'\\xf2\\xe5.htm'", "$'\\xf2\\xe5.htm'"},            // Windows-1251, not UTF-8
        {"a\xed\xa0\x80", "$'a\\xed\\xa0\\x80'", "$'a\\xed\\xa0\\x80'"},       // a surrogate is no UTF-8
        {"a\xc2\x85", "$'a\\xc2\\x85'", "$'a\\xc2\\x85'"},                       // NEL, a C1 control
        {"a\u2028b", "$'a\\xe2\\x80\\xa8b'", "$'a\\xe2\\x80\\xa8b'"},           // line separator
        {"a\u202eb", "$'a\\xe2\\x80\\xaeb'", "$'a\\xe2\\x80\\xaeb'"},           // right-to-left override
    };
    for (const auto& c : cases) {
        // Once a name needs $'...', ShownPath and QuotedPath must agree, as each escaped case
        // expects.
        EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;
        EXPECT_EQ(QuotedPath(c.path), c.quoted) << c.path;
    }
}

} // namespace
} // namespace sveltra::cli
