#pragma once
// The blank edges of a kept script or style sheet: the spaces, tabs and line
// ends between its start tag and its first byte of code, and between its last
// byte of code and its end tag. JavaScript, JSON and CSS read none of them,
// so the actions may shape those lines as they shape the page's own, while
// every byte from the code's first to its last stays as it is.

#include "optimizer/ActionFlags.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace sveltra {

// Offsets into the element, from its start tag's '<'.
struct CodeEdges {
    std::size_t innerBegin = 0;  // just past the start tag
    std::size_t codeBegin = 0;   // the first byte of code; innerEnd when there is none
    std::size_t codeEnd = 0;     // just past the last byte of code; innerEnd when there is none
    std::size_t innerEnd = 0;    // the end tag's '<'
    // The code opens with "#" or "-" (a script's "#!" line and "-->" mean
    // something only at the start of a line), so its line start stays.
    bool codeNeedsLineStart = false;
};

// The edges of `element`, '<' of its start tag through '>' of its end tag,
// whose text is element[innerBegin, innerEnd): a script whose type is
// JavaScript or JSON, as a browser reads the type and language attributes,
// or a style sheet of no type or "text/css". Nothing for any other element,
// for an element without its end tag, and when the code ends with a
// backslash (which escapes the line end after it).
std::optional<CodeEdges> CodeEdgesOf(std::string_view element, std::size_t innerBegin, std::size_t innerEnd);

// Writes the edge `edge` (spaces, tabs, form feeds and line ends only),
// shaped as the set actions shape lines, each line end as `lineEnd` (CR LF
// or LF), and returns the count written: at most 2 * edge.size(). Its first
// and last parts share their lines with a tag and the code; trim empties
// every part, empty drops the blank lines between them, and join drops every
// line end (but one, with `keepOneLineEnd`). A text without a line end is
// written as it is.
std::size_t ShapeCodeEdge(std::string_view edge, ActionFlags flags, bool keepOneLineEnd, std::string_view lineEnd,
                          char* out);

} // namespace sveltra
