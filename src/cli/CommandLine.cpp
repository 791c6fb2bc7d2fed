/*
 * Turns command-line arguments into a ParsedCommandLine and builds the usage, help and version
 * texts. ParseCommandLine walks the arguments once and hands option values to the list parsers,
 * turning any refusal into a usage error whose message names the first unknown word. The word
 * tables from ActionWords and its siblings feed both those messages and the Lists paragraph that
 * ends the help text. --best is applied only after every argument has been read, so options given
 * beside it still count.
 */
#include "cli/CommandLine.h"

#include "SveltraVersion.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <utility>

namespace sveltra::cli {
namespace {

// Sets the flag that `name` stands for (all of them for "all"); false for an
// unknown name.
bool SetAction(ActionFlags& flags, std::string_view name)
{
    // Each name sets only its own flag, so repeats are harmless and order does not matter; 'all'
    // sets every flag. 'none' is not a name here, so inside a list it is refused.
    if (name == "trim") flags.Probels = true;
    else if (name == "spaces") flags.Probels2 = true;
    else if (name == "comments") flags.Comments = true;
    else if (name == "empty") flags.Empty = true;
    else if (name == "join") flags.Return = true;
    else if (name == "all") flags = ActionFlags::all();
    else return false;
    return true;
}

// Adds the kind or kinds that `name` stands for; false for an unknown name.
bool AddKeptKind(KeepSet& keep, std::string_view name)
{
    // 'none' is not in this table: ParseKeepList takes it only as the whole list, so inside a list
    // it is refused like any unknown name.
    static constexpr std::pair<std::string_view, KeptKind> kKinds[] = {
        {"pre", KeptKind::Pre},       {"textarea", KeptKind::Textarea},       {"script", KeptKind::Script},
        {"style", KeptKind::Style},   {"conditional", KeptKind::Conditional}, {"ssi", KeptKind::Ssi},
        {"noindex", KeptKind::Noindex}, {"spacing", KeptKind::Spacing},
    };
    if (name == "all") {
        // 'all' replaces whatever the earlier names in the list had added.
        keep = KeepSet::All();
        return true;
    }
    for (const auto& [kindName, kind] : kKinds) {
        if (name == kindName) {
            // With yields a set that holds the kind as well, and keep takes its place.
            keep = keep.With(kind);
            return true;
        }
    }
    return false;
}

// The usage error for a list that `parse` refused: its first unknown name
// and the words the option knows.
std::string UnknownWordMessage(std::string_view list, std::string_view option, std::string_view what,
                               std::span<const std::string_view> words)
{
    // Splits at commas exactly as the parsers do, empty names included: for 'trim,,join' the
    // second name is '' and the message reads "unknown action '' in --actions".
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (std::find(words.begin(), words.end(), name) == words.end()) {
            std::string known;
            // Joins the known words with ', ', as in 'auto, lf, crlf'.
            for (const std::string_view word : words) known += (known.empty() ? "" : ", ") + std::string(word);
            return "unknown " + std::string(what) + " '" + std::string(name) + "' in " + std::string(option) +
                   " (known: " + known + ")";
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Every name is known: "none" stood in a list.
    return "'none' in " + std::string(option) + " stands alone, not in '" + std::string(list) + "'";
}

// "Lists: --actions takes trim, spaces ... or none; --keep takes ...", from
// the words the parsers know, wrapped as the rest of --help is.
std::string ListsParagraph()
{
    // The four lists appear in this order in the paragraph, each with the same word table that its
    // error message uses.
    const std::pair<std::string_view, std::span<const std::string_view>> lists[] = {
        {"--actions", ActionWords()},
        {"--keep", KeepWords()},
        {"--savings", SavingWords()},
        {"--line-ends", LineEndWords()}};
    std::vector<std::string> words{"Lists:"};
    for (std::size_t l = 0; l < std::size(lists); ++l) {
        const auto& [option, known] = lists[l];
        words.push_back(std::string(option));
        words.push_back("takes");
        // Punctuation: a comma after every word but the last two, nothing after the second to last
        // (the word 'or' follows it), and after the last a ';' or, for the final list, a '.'. For
        // --line-ends this yields 'auto,' 'lf' 'or' 'crlf.'.
        for (std::size_t i = 0; i < known.size(); ++i) {
            const bool last = i + 1 == known.size();
            if (last) words.push_back("or");
            words.push_back(std::string(known[i]) +
                            (!last ? (i + 2 == known.size() ? "" : ",") : l + 1 == std::size(lists) ? "." : ";"));
        }
    }
    std::string text, line;
    for (const std::string& word : words) {
        // Greedy wrap: a word starts a new line when adding it and its space would pass 79
        // columns; a word longer than that still stands alone on a line.
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            text += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The last line gets its own newline, so the paragraph always ends in '\n'.
    return text + line + '\n';
}

// "--name=value" or "--name value": the value, or nothing when it is missing.
// `i` moves past a value taken from the next argument.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name)
{
    const std::string& arg = args[i];
    // The '=' form can give an empty value: '--mask=' yields '', which some callers refuse
    // (folders, --keep) and others pass on to their parser or keep.
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    // A bare option as the last argument has no value; otherwise the next argument is taken
    // whatever it is, so '--mask --check' gives the mask '--check'.
    if (i + 1 >= args.size()) return std::nullopt;
    return args[++i];
}

bool IsOption(const std::string& arg, std::string_view name)
{
    // Matches the name alone or followed by '=', so '--masks' is not taken as '--mask'.
    return arg == name ||
           (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=');
}

ParsedCommandLine UsageError(std::string message)
{
    // Only the request and the message are set; the options stay at their defaults.
    ParsedCommandLine parsed;
    parsed.request = Request::UsageError;
    parsed.error = std::move(message);
    return parsed;
}

} // namespace

std::span<const std::string_view> ActionWords()
{
    // The order here is the order in which the help text lists the words.
    static constexpr std::string_view kWords[] = {"trim", "spaces", "comments", "empty", "join", "all", "none"};
    return kWords;
}

std::span<const std::string_view> KeepWords()
{
    static constexpr std::string_view kWords[] = {"pre",     "textarea", "script",  "style", "conditional",
                                                  "ssi",     "noindex",  "spacing", "all",   "none"};
    return kWords;
}

std::span<const std::string_view> SavingWords()
{
    // This table has no 'none': ParseSavingList knows no such word, so it is reported as unknown.
    static constexpr std::string_view kWords[] = {"quotes",     "class",   "booleans", "types", "references", "end-tags",
                                                  "start-tags", "slashes", "order",    "names", "edges",      "css",
                                                  "all"};
    return kWords;
}

std::span<const std::string_view> LineEndWords()
{
    static constexpr std::string_view kWords[] = {"auto", "lf", "crlf"};
    return kWords;
}

std::optional<ActionFlags> ParseActionList(std::string_view list)
{
    // 'none' counts only as the whole list; 'trim,none' is refused, and UnknownWordMessage
    // explains why.
    if (list == "none") return ActionFlags::none();
    ActionFlags flags = ActionFlags::none();
    // Names are not trimmed, so 'trim, spaces' fails on ' spaces'; an empty list fails on the
    // empty name.
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (!SetAction(flags, name)) return std::nullopt;
        if (comma == std::string_view::npos) return flags;
        start = comma + 1;
    }
}

std::optional<KeepSet> ParseKeepList(std::string_view list)
{
    // The default-constructed set is both what 'none' yields and the start to which each name
    // adds.
    KeepSet keep;
    if (list == "none") return keep;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (!AddKeptKind(keep, name)) return std::nullopt;
        if (comma == std::string_view::npos) return keep;
        start = comma + 1;
    }
}

std::optional<SavingKinds> ParseSavingList(std::string_view list)
{
    // There is no special 'none' here; a repeated name just sets its flag again.
    SavingKinds kinds;
    for (std::size_t start = 0;;) {
        const std::size_t comma = list.find(',', start);
        const std::string_view name = list.substr(start, comma == std::string_view::npos ? list.npos : comma - start);
        if (name == "quotes") kinds.quotes = true;
        else if (name == "class") kinds.classes = true;
        else if (name == "booleans") kinds.booleans = true;
        else if (name == "types") kinds.types = true;
        else if (name == "references") kinds.references = true;
        else if (name == "end-tags") kinds.endTags = true;
        else if (name == "start-tags") kinds.startTags = true;
        else if (name == "slashes") kinds.slashes = true;
        else if (name == "order") kinds.order = true;
        else if (name == "names") kinds.names = true;
        else if (name == "edges") kinds.edges = true;
        else if (name == "css") kinds.css = true;
        else if (name == "all") kinds = SavingKinds::All();
        else return std::nullopt;
        if (comma == std::string_view::npos) return kinds;
        start = comma + 1;
    }
}

KeepSet BestKeep()
{
    // Every kind but Conditional, as the help text says for --best.
    return KeepSet()
        .With(KeptKind::Pre)
        .With(KeptKind::Textarea)
        .With(KeptKind::Script)
        .With(KeptKind::Style)
        .With(KeptKind::Ssi)
        .With(KeptKind::Noindex)
        .With(KeptKind::Spacing);
}

// Only these exact lower-case words are taken; 'LF' is refused.
std::optional<LineEnds> ParseLineEnds(std::string_view word)
{
    if (word == "auto") return LineEnds::Auto;
    if (word == "lf") return LineEnds::Lf;
    if (word == "crlf") return LineEnds::Crlf;
    return std::nullopt;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    Options& options = parsed.options;
    // Set by '--'; after it every argument is a path, even one that starts with '-'.
    bool onlyPaths = false;
    // Options that take one value; a second one would silently win.
    std::set<std::string_view> given;
    // The first --keep list replaces the default of keeping everything.
    bool keepListed = false, keepNone = false, best = false;
    // Is true from the second time a name is seen; the first call records the name.
    const auto twice = [&given](std::string_view name) { return !given.insert(name).second; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone '-' (standard input), an empty argument and anything that does not start with '-'
        // are paths.
        if (onlyPaths || arg == "-" || arg.empty() || arg[0] != '-') {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--help") {
            // --help and --version end parsing at once: arguments after them are not looked at,
            // while an error found before them still wins.
            parsed.request = Request::Help;
            return parsed;
        } else if (arg == "--version") {
            parsed.request = Request::Version;
            return parsed;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "-r" || arg == "--recursive") {
            options.recursive = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "-o" || IsOption(arg, "--output")) {
            if (twice("--output")) return UsageError("option -o/--output given twice");
            // The name passed matches the spelling used, so '--output=DIR' is split at the '='.
            const auto folder = OptionValue(args, i, arg == "-o" ? "-o" : "--output");
            // The message quotes the option as spelled, without its value: '--output=' gives
            // 'option --output needs a folder'.
            if (!folder || folder->empty()) return UsageError("option " + arg.substr(0, arg.find('=')) + " needs a folder");
            options.output = *folder;
        } else if (IsOption(arg, "--site-root")) {
            if (twice("--site-root")) return UsageError("option --site-root given twice");
            const auto folder = OptionValue(args, i, "--site-root");
            if (!folder || folder->empty()) return UsageError("option --site-root needs a folder");
            options.siteRoot = *folder;
        } else if (IsOption(arg, "--stdin-name")) {
            if (twice("--stdin-name")) return UsageError("option --stdin-name given twice");
            const auto name = OptionValue(args, i, "--stdin-name");
            if (!name || name->empty()) return UsageError("option --stdin-name needs a path");
            options.stdinName = *name;
        } else if (IsOption(arg, "--actions")) {
            if (twice("--actions")) return UsageError("option --actions given twice");
            const auto list = OptionValue(args, i, "--actions");
            // An empty list passes this test; ParseActionList then refuses it as the unknown
            // action ''.
            if (!list) return UsageError("option --actions needs a list of actions");
            const auto flags = ParseActionList(*list);
            if (!flags) return UsageError(UnknownWordMessage(*list, "--actions", "action", ActionWords()));
            options.flags = *flags;
        } else if (IsOption(arg, "--keep")) {
            // --keep is the one list option that may repeat, so it is not checked with twice.
            const auto list = OptionValue(args, i, "--keep");
            if (!list || list->empty()) return UsageError("option --keep needs a list of regions");
            const auto keep = ParseKeepList(*list);
            if (!keep) return UsageError(UnknownWordMessage(*list, "--keep", "region", KeepWords()));
            // The first list stands for the default, later ones add to it.
            options.keep = keepListed ? options.keep.With(*keep) : *keep;
            keepListed = true;
            // Remembered so that --best adds nothing when any --keep list was exactly 'none'.
            keepNone = keepNone || *list == "none";
        } else if (arg == "--best") {
            // May be given more than once; it takes effect after the loop.
            best = true;
        } else if (IsOption(arg, "--savings")) {
            if (twice("--savings")) return UsageError("option --savings given twice");
            const auto list = OptionValue(args, i, "--savings");
            if (!list) return UsageError("option --savings needs a list of savings");
            const auto kinds = ParseSavingList(*list);
            if (!kinds) return UsageError(UnknownWordMessage(*list, "--savings", "saving", SavingWords()));
            options.savings = *kinds;
        } else if (IsOption(arg, "--line-ends")) {
            if (twice("--line-ends")) return UsageError("option --line-ends given twice");
            const auto word = OptionValue(args, i, "--line-ends");
            if (!word) return UsageError("option --line-ends needs auto, lf or crlf");
            const auto ends = ParseLineEnds(*word);
            if (!ends) return UsageError("unknown line ends '" + *word + "' (known: auto, lf, crlf)");
            options.lineEnds = *ends;
        } else if (IsOption(arg, "--mask")) {
            if (twice("--mask")) return UsageError("option --mask given twice");
            const auto mask = OptionValue(args, i, "--mask");
            if (!mask) return UsageError("option --mask needs a mask");
            // An empty mask is kept as given.
            options.mask = *mask;
        } else {
            return UsageError("unknown option '" + arg + "'");
        }
    }
    // Checked after the loop, so '--check' alone is a usage error while '--help' alone is not.
    if (options.paths.empty()) return UsageError("no path given");
    if (best) {
        // The smallest pages that keep their look: all actions, every saving,
        // and what must stay kept; options given with it still have their say.
        if (!given.contains("--actions")) options.flags = ActionFlags::all();
        if (!given.contains("--savings")) options.savings = SavingKinds::All();
        // With a --keep list, --best adds BestKeep to it; without one, BestKeep replaces the
        // default; after any 'none' the listed kinds stand alone. For '--keep none --keep pre
        // --best' the set is just pre, and for '--best --keep conditional' it is BestKeep plus
        // conditional.
        options.keep = keepNone ? options.keep : keepListed ? options.keep.With(BestKeep()) : BestKeep();
    }
    // Reached only when no error, help or version request came first.
    parsed.request = Request::Run;
    return parsed;
}

// The synopsis both texts start with.
constexpr const char* kSynopsis =
    "Usage: sveltra-cli [--best] [--actions LIST] [--keep LIST] [--savings LIST]\n"
    "                   [--line-ends auto|lf|crlf] [--mask MASK] [-r] [-o DIR]\n"
    "                   [--site-root DIR] [--stdin-name PATH] [--check] [--quiet]\n"
    "                   [--verbose] PATH...\n";

std::string UsageText()
{
    // The synopsis followed by a pointer to --help.
    return std::string(kSynopsis) + "Try 'sveltra-cli --help' for more information\n";
}

std::string HelpText()
{
    // The Lists paragraph is built from the word tables on each call, so it always matches what
    // the parsers accept.
    return std::string(kSynopsis) +
           "Makes HTML files smaller in place.\n"
           "\n"
           "A file PATH is rewritten in place; a folder PATH rewrites the files in it\n"
           "that match MASK; '-' reads standard input and writes the result to standard\n"
           "output.\n"
           "\n"
           "  --actions LIST  comma-separated actions, applied in this order whatever\n"
           "                  order LIST names them in:\n"
           "                    trim      remove leading and trailing blanks of lines\n"
           "                    spaces    tabs to spaces, runs of spaces to one\n"
           "                    comments  remove <!-- --> comments\n"
           "                    empty     remove empty lines\n"
           "                    join      join all lines into one\n"
           "                  'all' for all five, or 'none' (line ends only); default\n"
           "                  trim,spaces,comments,empty\n"
           "  --keep LIST     comma-separated regions that no action changes, each\n"
           "                  line end in them kept (written as --line-ends says); a\n"
           "                  kept comment is not removed:\n"
           "                    pre, textarea, script, style  the element, start tag\n"
           "                                 through end tag, names in any case; pre\n"
           "                                 also keeps any element whose style\n"
           "                                 attribute, or a rule of an earlier\n"
           "                                 <style> (by tag, class or id), sets\n"
           "                                 white-space to pre, pre-wrap, pre-line\n"
           "                                 or break-spaces, or a rule of a style\n"
           "                                 sheet the page links (--site-root;\n"
           "                                 scripts are not seen); a script of\n"
           "                                 JavaScript or JSON and a CSS style sheet\n"
           "                                 keep their code, first byte to last, and\n"
           "                                 the blank lines and indentation around\n"
           "                                 it go as the actions say\n"
           "                    conditional  <!--[if ...]> ... <![endif]--> and\n"
           "                                 <!--<![endif]-->\n"
           "                    ssi          <!--#include ...--> and other <!--# directives\n"
           "                    noindex      <!--noindex--> and <!--/noindex--> (comments)\n"
           "                    spacing      no region: joining keeps the space of \"> <\"\n"
           "                                 between two inline elements (a, span, b,\n"
           "                                 img ...) once the page's body has begun,\n"
           "                                 and takes the spaces no browser draws:\n"
           "                                 beside block-level tags, in the head, and\n"
           "                                 ones that fold into the space before\n"
           "                    all          every one of them\n"
           "                  Regions are found as a browser reads the page (none inside\n"
           "                  a comment, a script or a style); one left open runs to the\n"
           "                  end. Outside them the actions work as usual, taking each\n"
           "                  region as one word: a line holding one is never empty, and\n"
           "                  spaces, comments and (without spacing) \"> <\" are never\n"
           "                  joined across one.\n"
           "                  Repeated lists add up; default all, so pages keep their\n"
           "                  look; 'none' alone keeps nothing: the window's rules\n"
           "                  (with --line-ends crlf, the window's bytes).\n"
           "  --best          the smallest pages that keep their look: all five actions,\n"
           "                  every saving, every region kept but conditional comments\n"
           "                  (a --keep list adds to those; --keep none keeps none)\n"
           "  --savings LIST  comma-separated savings past the actions, each written so a\n"
           "                  browser reads the page the same, never inside a kept\n"
           "                  region (but its start tag's attributes, and css in a\n"
           "                  kept style sheet):\n"
           "                    quotes      attribute values without quotes where\n"
           "                                they need none\n"
           "                    class       class values' spaces made single\n"
           "                    booleans    empty values and boolean attributes\n"
           "                                (checked=checked) without a value\n"
           "                    types       type=text/javascript on script, text/css\n"
           "                                on style, which browsers take as given\n"
           "                    references  character references shorter, or as the\n"
           "                                character (past ASCII only in pages that\n"
           "                                declare UTF-8)\n"
           "                    end-tags    end tags the page may leave out where what\n"
           "                                follows at once closes the element (</li>\n"
           "                                before <li>, </p> before </div> ...)\n"
           "                    start-tags  <head> and <body> without attributes where\n"
           "                                what follows makes them anyway\n"
           "                    slashes     the '/' of '/>' on HTML elements (br, img ...),\n"
           "                                which only svg and math elements heed\n"
           "                    order       attributes in name order (the first of a\n"
           "                                repeated name first), so gzip finds alike\n"
           "                                tags alike\n"
           "                    names       tag and attribute names in lower case, end\n"
           "                                tags without spaces (</A > to </a>)\n"
           "                    edges       whitespace before the head and after the\n"
           "                                page's last end tag, which no browser keeps\n"
           "                    css         comments and whitespace that CSS does not\n"
           "                                need in style sheets and style attributes\n"
           "                                (read by a CSS tokenizer; strings, urls and\n"
           "                                custom properties stay)\n"
           "                    all         every one of them\n"
           "                  default none; all with --best\n"
           "  --line-ends auto|lf|crlf\n"
           "                  the line ends written, for every file, '-', --check,\n"
           "                  --output and --keep alike. auto (the default): the\n"
           "                  file's own, CR LF when all of its line ends are CR LF,\n"
           "                  CR when all are a lone CR, else LF (LF files, files that\n"
           "                  mix them, files without any); lf: always LF. With both\n"
           "                  a result ends with a line end only when the file did, so\n"
           "                  no file grows. crlf: every line end CR LF and a line end\n"
           "                  after the last line (joined lines end in a space and CR\n"
           "                  LF), the bytes the window writes\n"
           "  --mask MASK     wildcard patterns separated by ';', letter case ignored;\n"
           "                  default *.htm*. A folder part (inc/*) is searched beneath\n"
           "                  the folder, never through a symbolic link; one that starts\n"
           "                  with '/', holds '..' or meets a link is a usage error\n"
           "  -r, --recursive a folder PATH takes its sub-folders too, with MASK in\n"
           "                  each; hidden folders and links to folders are not entered\n"
           "  -o, --output DIR  write the results to DIR instead of in place: a file\n"
           "                  PATH goes to DIR under its name, a folder PATH's files\n"
           "                  (and sub-folders) to the same places below DIR, folders\n"
           "                  created as needed, an existing file replaced; no input is\n"
           "                  written. DIR may not be an input folder or lie inside\n"
           "                  one, and no input may lie inside DIR. '-' still writes\n"
           "                  to standard output\n"
           "  --site-root DIR the site's folder: a linked style sheet whose address\n"
           "                  starts with '/' is read below it, and no sheet is read\n"
           "                  from outside it; default the folder PATH of a folder\n"
           "                  run, none for a file PATH. Sheets are read (for pre)\n"
           "                  only from the site's files: each once per run, regular\n"
           "                  files of at most 4 MB whose real path lies in the site;\n"
           "                  http:, https:, // and data: sheets are not. A sheet that\n"
           "                  cannot be read counts as absent (--verbose says why)\n"
           "  --stdin-name PATH  where the page on standard input stands, for the\n"
           "                  sheets it links; with --site-root only\n"
           "  --check         write nothing; list on standard output each file the run\n"
           "                  would change, and exit with 1 when there is one\n"
           "  --quiet         no progress line (shown on standard error, when it is a\n"
           "                  terminal, for runs longer than a second)\n"
           "  --verbose       report each file's size before and after, and a total,\n"
           "                  on standard error; with --check, the bytes each listed\n"
           "                  file would save\n"
           "  --help          show this text\n"
           "  --version       show the version\n"
           "\n"
           "In a folder run every symbolic link the mask selects is passed over. An option\n"
           "that takes one value may be given once. Messages write a name holding a\n"
           "control character or bytes that are not UTF-8 in the shell's $'...' form.\n"
           "\n"
           "Exit status: 0 when every file was done, 1 when a file failed or a path does\n"
           "not exist (or, with --check, when a file would change), 2 for a usage error.\n"
           "\n" +
           ListsParagraph();
}

// SVELTRA_VERSION is joined to the surrounding literals at compile time, so it must be a string
// literal.
std::string VersionText() { return "sveltra-cli " SVELTRA_VERSION "\n"; }

} // namespace sveltra::cli
