#pragma once
// The encodings the viewer may pick, read through the system's own
// converters: each converter name the encoding decision gives (upper case,
// e.g. "WINDOWS-1251", "KOI8-R") mapped to its Windows code page.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra::win32 {

// The code page of `encoding`, or 0 when the system has no converter for it.
unsigned CodePageOf(std::string_view encoding);

// The converter name of a code page the table knows, empty for any other.
std::string EncodingOfCodePage(unsigned codePage);

// Decodes `bytes` in `codePage` into UTF-16 at `out`, which has room for
// `capacity` code units. A sequence the code page does not allow becomes
// U+FFFD. Returns the code units written, or npos when they would not fit.
std::size_t DecodeCodePage(unsigned codePage, std::string_view bytes, char16_t* out, std::size_t capacity);

} // namespace sveltra::win32
