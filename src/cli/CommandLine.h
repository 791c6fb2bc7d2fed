#pragma once
// The arguments of sveltra-cli:
//   sveltra-cli [--best] [--actions LIST] [--keep LIST] [--savings LIST] [--line-ends auto|lf|crlf]
//               [--mask MASK] [-r] [-o DIR] [--site-root DIR] [--stdin-name PATH] [--check] [--quiet]
//               [--verbose] PATH...
// Options may stand anywhere before "--"; after it every argument is a path.
// An option that takes one value may be given once; repeated --keep lists
// add up.
// "--actions=LIST", "--keep=LIST", "--line-ends=WHICH", "--mask=MASK" and
// "--output=DIR" are
// accepted too, as are "--site-root=DIR" and "--stdin-name=PATH".

#include "optimizer/ActionFlags.h"
#include "optimizer/KeepSet.h"
#include "optimizer/LineEnds.h"
#include "optimizer/SavingKinds.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra::cli {

struct Options {
    ActionFlags flags;            // the window's ticks at start by default
    KeepSet keep = KeepSet::All(); // regions the actions leave alone; every kind by default
    LineEnds lineEnds = LineEnds::Auto; // each file's own, not the window's CR LF
    SavingKinds savings;          // none by default; every kind with --best
    std::string mask = "*.htm*";  // for folder paths
    bool recursive = false;       // folder paths take their sub-folders too
    std::optional<std::string> output; // results go there instead of in place
    // Where an address of a linked style sheet that starts with '/' is read;
    // by default the folder a folder run was given, none for a file.
    std::optional<std::string> siteRoot;
    // Where the page on standard input stands, for its linked style sheets
    // (read only with siteRoot).
    std::optional<std::string> stdinName;
    bool check = false;           // write nothing, tell which files would change
    bool quiet = false;           // no progress line
    bool verbose = false;
    std::vector<std::string> paths; // files, folders, or "-" for stdin to stdout
};

enum class Request { Run, Help, Version, UsageError };

struct ParsedCommandLine {
    Request request = Request::UsageError;
    Options options;
    std::string error; // for Request::UsageError, without the program name
};

// `args` without the program name. The first --help or --version wins over
// what follows it; the first fault ends the parse as a usage error.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The words --actions, --keep and --line-ends take, in the order --help
// lists them (its "Lists:" paragraph, which the bash completion is made from).
std::span<const std::string_view> ActionWords();
std::span<const std::string_view> KeepWords();
std::span<const std::string_view> SavingWords();
std::span<const std::string_view> LineEndWords();

// A comma-separated list of trim, spaces, comments, empty, join and all, in
// any order, or "none" alone; nothing when a name is unknown or the list empty.
std::optional<ActionFlags> ParseActionList(std::string_view list);

// A comma-separated list of pre, textarea, script, style, conditional, ssi,
// noindex, spacing and all, in any order, or "none" alone; nothing when a
// name is unknown or the list empty.
std::optional<KeepSet> ParseKeepList(std::string_view list);

// A comma-separated list of quotes, class, booleans, types, references,
// end-tags, start-tags, slashes, order, names, edges, css and all, in any order; nothing when a name is unknown or the list empty.
std::optional<SavingKinds> ParseSavingList(std::string_view list);

// What --best keeps when no --keep list says otherwise: every region but
// conditional comments, which no browser of this decade reads.
KeepSet BestKeep();

// "auto", "lf" or "crlf"; nothing for any other word.
std::optional<LineEnds> ParseLineEnds(std::string_view word);

// The one-line synopsis that a usage error prints, and the --help text.
std::string UsageText();
std::string HelpText();
std::string VersionText();

} // namespace sveltra::cli
