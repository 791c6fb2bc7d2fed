#pragma once
// How the viewer turns a file's bytes into the text it shows and the size
// it reports. Plain functions, so the window only loads and lays out.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

class CharsetSupport;

struct ViewerText {
    // The file's characters, line breaks as they stand in the file.
    std::u16string characters;
    // The size of the file's bytes with every line break held as CR LF: a
    // CR LF pair stays one break, a CR or LF standing alone becomes CR LF (so
    // CR CR and LF CR are two breaks). Counted in the file's own code units.
    std::size_t heldSize = 0;
};

// Decodes `bytes` in the encoding DecideEncoding picks, with the converter
// of `charsets`; what the encoding does not allow shows as U+FFFD. A NUL
// shows as U+2400, so it neither ends the text nor vanishes; a character
// that a text area takes for a line break of its own (U+2028, U+2029,
// U+FDD0, U+FDD1) shows as U+FFFD, so the lines shown are the file's lines.
ViewerText DecodeViewerText(std::string_view bytes, const CharsetSupport& charsets);

} // namespace sveltra
