#pragma once
// Generated text shaped like hand-written HTML pages, for the benchmarks.

#include <cstddef>
#include <string>

namespace sveltra::bench {

// At least `bytes` bytes of pages: indentation by tabs and spaces, blank lines,
// trailing blanks, runs of spaces inside text, one-line and multi-line
// comments, LF line ends with a CR LF file now and then. Same bytes every run.
std::string HtmlLikeText(std::size_t bytes);

} // namespace sveltra::bench
