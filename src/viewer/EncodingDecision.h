#pragma once
// Which encoding the viewer reads a file in, decided as a browser decides
// it for a page that comes with no word from a server. Plain C++.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

class CharsetSupport;

struct TextEncoding {
    std::string name;        // the converter's name, e.g. "UTF-8", "UTF-16LE", "KOI8-R"
    std::size_t markSize = 0; // bytes of byte-order mark before the text
};

// In order: a byte-order mark (UTF-8, UTF-16 and UTF-32, either byte order);
// the page's own <meta> declaration; UTF-8 when the bytes are UTF-8 apart
// from a few bad sequences; the single-byte Cyrillic code page a detector
// finds; Windows-1251 when it finds none. The declaration and the detector
// are those of `charsets`.
TextEncoding DecideEncoding(std::string_view bytes, const CharsetSupport& charsets);

// Tallies of a walk over `bytes` as UTF-8: well-formed sequences of two to
// four bytes, and ill-formed stretches (each as one error).
struct Utf8Tally {
    std::size_t multiByte = 0;
    std::size_t errors = 0;
};
Utf8Tally TallyUtf8(std::string_view bytes);

} // namespace sveltra
