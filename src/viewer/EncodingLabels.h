#pragma once
// Encoding labels as pages write them (`charset=...`), mapped the way
// browsers map them. Plain C++.

#include <string>
#include <string_view>

namespace sveltra {

class CharsetSupport;

// The converter's name for the encoding a page labels `label`: letter case
// and surrounding blanks are ignored, the browsers' aliases are known
// (cp1251, koi8, 866 ...), a UTF-16 label reads as UTF-8 (a page that could
// be read to its label was not UTF-16), and any other name the converter
// itself knows is taken as it stands. Empty when `charsets` does not know it.
std::string EncodingForLabel(std::string_view label, const CharsetSupport& charsets);

} // namespace sveltra
