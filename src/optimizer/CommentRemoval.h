#pragma once
// Removing <!-- --> comments from a joined text.

#include "optimizer/ActionFlags.h"

#include <cstddef>
#include <string>

namespace sveltra {

// What the empty action does to a line that a removed comment touched.
enum class EmptyRule {
    Off,         // keep it (the empty action is not set)
    ZeroLength,  // drop it when it has no bytes at all (its lines were trimmed)
    Blank,       // drop it when it holds bytes up to 0x20 only
};

// The rule for `flags`: after a trim a line of blanks was no empty line, so
// it must stay when a removal leaves it like that.
EmptyRule EmptyRuleFor(ActionFlags flags);

// Removes comments in place from a joined text (every line followed by CR LF),
// left to right: a comment runs from the first "<!--" through the first "-->"
// that starts at or after that opener's third byte, so "<!-->" is whole. An
// opener without such a closer stays with everything after it; a "-->" before
// the next opener stays. Linear: one scan, each byte moved at most once.
// Lines no removal touched are never looked at by `empty`.
void RemoveComments(std::string& joined, EmptyRule empty);

// The same on text[0, size), which may end without a line end; returns the
// new size. With `startsMidLine` the text continues a line begun before it,
// so that line is never empty and never dropped. `unclosed`, when given,
// receives where in the result an opener without a closer starts, or npos.
// `watch`, when given, has `open` set when a removal leaves a space or tab on
// either side of where it was, a '<' before it, stands after a '<' with no
// '>' since, holds such an end tag, or touches the text's edge: the only places where another pass
// could take more (a space run to collapse, a line edge to trim, a tag the
// join made or changed).
std::size_t RemoveComments(char* text, std::size_t size, EmptyRule empty, bool startsMidLine,
                           std::size_t* unclosed = nullptr, struct RemovalWatch* watch = nullptr);

// What the rounds of the command line ask of the removals (RemoveComments).
struct RemovalWatch {
    // Script, style and textarea elements are kept regions, never in the text.
    bool rawTextKept = false;
    // A removal left an open join, held the end tag of a text-only element
    // (a title's: without it that element runs on), or an opener was left
    // unclosed (it keeps all after it, line ends too).
    bool open = false;
};

} // namespace sveltra
