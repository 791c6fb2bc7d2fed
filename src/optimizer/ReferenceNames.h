#pragma once
// The names of HTML's named character references, for telling whether a
// bare '&' starts one.

#include <string_view>

namespace sveltra {

// True when "&name;" is a named character reference (name without the ';').
bool IsReferenceName(std::string_view name);

// True when "&name" is read as a reference without a ';' (amp, lt, copy ...).
bool IsLegacyReferenceName(std::string_view name);

} // namespace sveltra
