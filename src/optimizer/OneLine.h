#pragma once
// Joining all lines of a joined text into one.

#include <cstddef>
#include <string>

namespace sveltra {

// In place on a joined text (every line followed by CR LF, no other CR or LF):
// every CR LF becomes one space. Linear; one library copy per line.
void LineEndsToSpaces(std::string& joined);

// In place: every "> <" becomes "><", left to right, the result never
// searched again. Linear, one pass.
void CloseTagGaps(std::string& text);
// The same on s[0, n); returns the new size.
std::size_t CloseTagGaps(char* s, std::size_t n);

} // namespace sveltra
