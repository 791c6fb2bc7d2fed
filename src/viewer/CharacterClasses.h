#pragma once
// The Unicode classes the viewer's text engine asks of a UTF-16 code unit.
// A surrogate is in neither. Plain C++.

namespace sveltra {

// A combining mark (Mn, Mc, Me): it belongs to the character before it.
bool IsMark(char16_t c);

// A letter or a number of any kind (L*, N*).
bool IsLetterOrNumber(char16_t c);

} // namespace sveltra
