#pragma once
// The encoding a page declares for itself in a <meta> element near its
// start, found the way browsers look for it before they parse the page.
// Plain C++.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

class CharsetSupport;

// How far into a page browsers look for its declaration.
constexpr std::size_t kDeclarationWindow = 1024;

// The converter's name for the encoding declared by the first
// <meta charset="..."> or <meta http-equiv="Content-Type" content="...;
// charset=..."> in the first kDeclarationWindow bytes of `page`, outside
// comments and other tags' attribute values. A declaration naming an
// encoding `charsets` does not know is passed over. Empty when there is none.
std::string DeclaredEncoding(std::string_view page, const CharsetSupport& charsets);

} // namespace sveltra
