#pragma once
// How every message of the command line names a file. A name is the file
// system's bytes, and a crafted one could otherwise forge a line of the
// report or hide what follows it on a terminal.

#include <string>
#include <string_view>

namespace sveltra::cli {

// `path` as it is, unless it holds a byte that is not part of UTF-8, a
// control character (C0, DEL, C1), a line or paragraph separator (U+2028,
// U+2029) or a bidirectional override or isolate (U+202A-U+202E,
// U+2066-U+2069); then the whole path in the shell's $'...' form, as `ls`
// writes such names on a terminal: \n, \t, \r and the like by name, every
// other such byte as \xHH, and \\ and \' for a backslash and a quote. Pasted
// into bash, either form gives the name's bytes back.
std::string ShownPath(std::string_view path);

// The same inside a message that quotes names: 'path', or the $'...' form,
// which is quoted already.
std::string QuotedPath(std::string_view path);

} // namespace sveltra::cli
