#pragma once
// Files that start with a UTF-16 or UTF-32 byte-order mark are optimized as
// text in their encoding: their code units go through the byte rules as a
// byte text, and the result is written back in the same encoding.
//
// The byte text ("unit text") holds each unit below 0x80 as that byte and
// every other unit as a sequence of bytes that are all 0x80 or above (UTF-8
// widened so that lone surrogates and any 32-bit value survive). The byte
// rules only ever keep or drop a run of such bytes whole, since every marker
// and blank they look for is ASCII, and only insert ASCII bytes, so their
// result decodes into whole units again.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

// Where the parts of a marked file lie; the views point into the file's bytes.
struct MarkedLayout {
    std::size_t unitSize = 2;  // 2 or 4
    bool bigEndian = false;
    std::string_view mark;     // the byte-order mark, as found
    std::string_view units;    // the whole code units after the mark
    std::string_view tail;     // the bytes of a partial last unit; kept as they are
};

// The layout of `fileBytes` when they start with a UTF-32 or UTF-16
// byte-order mark; nothing otherwise, the UTF-8 mark included. FF FE 00 00
// starts both a UTF-32 LE file and a UTF-16 LE file whose first character is
// U+0000: it is UTF-32 LE only when the whole file reads as UTF-32 (whole
// units, each a code point), else UTF-16 LE. The viewer decides the same way.
std::optional<MarkedLayout> FindMarkedLayout(std::string_view fileBytes);

// The layout's units as unit text. Linear; the result is sized exactly.
std::string UnitsToText(const MarkedLayout& layout);

// The file for unit text `text`: the layout's mark, the text's units in the
// layout's unit size and byte order, then the layout's tail. Unit text that
// the byte rules did not make (a cut sequence) still gives whole units.
std::string TextToFile(std::string_view text, const MarkedLayout& layout);

// The byte rules run on a file's characters: for a marked file, `byteRules`
// gets the unit text and its result is written back in the file's encoding;
// any other file goes to `byteRules` as it is. `byteRules` must keep or drop
// each run of bytes 0x80 and above whole and may insert only ASCII bytes.
std::string TranscodeAround(std::string_view fileBytes,
                            const std::function<std::string(std::string_view)>& byteRules);

} // namespace sveltra
