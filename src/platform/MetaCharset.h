#pragma once
// The encoding a page declares for itself in a <meta> element near its
// start, found the way browsers look for it before they parse the page.
// Plain C++.

#include <string>
#include <string_view>

namespace sveltra {

// How far into a page browsers look for its declaration.
constexpr std::size_t kDeclarationWindow = 1024;

// The converter's name for the encoding declared by the first
// <meta charset="..."> or <meta http-equiv="Content-Type" content="...;
// charset=..."> in the first kDeclarationWindow bytes of `page`, outside
// comments and other tags' attribute values. A declaration naming an
// encoding nobody knows is passed over. Empty when there is none.
std::string DeclaredEncoding(std::string_view page);

} // namespace sveltra
