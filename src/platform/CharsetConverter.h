#pragma once
// Decoding through the system's character-set converter (iconv). Plain C++.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

// Decodes `bytes`, written in `encoding`, into UTF-16 in the machine's byte
// order at `out`, which has room for `capacity` code units. A sequence the
// encoding does not allow becomes U+FFFD, one for each byte. Returns the
// code units written, or npos when they would not fit in `capacity` or the
// converter does not know `encoding`.
std::size_t ConvertToUtf16(const std::string& encoding, std::string_view bytes, char16_t* out,
                           std::size_t capacity);

} // namespace sveltra
