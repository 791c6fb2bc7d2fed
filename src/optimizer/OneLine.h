#pragma once
// Joining all lines of a joined text into one.

#include <string>

namespace sveltra {

// In place on a joined text (every line followed by CR LF, no other CR or LF):
// every CR LF becomes one space. Linear; one library copy per line.
void LineEndsToSpaces(std::string& joined);

// In place: every "> <" becomes "><", left to right, the result never
// searched again. Linear, one pass.
void CloseTagGaps(std::string& text);

} // namespace sveltra
