#pragma once
// How the viewer turns a file's bytes into the text it holds and shows.
// Plain functions, so the window only loads and lays out.

#include <QString>

#include <string>
#include <string_view>

namespace sveltra {

// `bytes` with every line break held as CR LF: a CR LF pair stays one break,
// a CR or LF standing alone becomes CR LF (so CR CR and LF CR are two breaks).
// The size of the result is the size the viewer reports.
std::string NormaliseLineBreaks(std::string bytes);

// The characters `bytes` stand for: UTF-8 when all of it is valid UTF-8,
// otherwise Windows-1251, byte for character. A NUL byte shows as U+2400, so
// it neither ends the text nor vanishes; a character that a text area takes
// for a line break of its own (U+2028, U+2029, U+FDD0, U+FDD1) shows as
// U+FFFD, so the lines shown are the lines between CR LF pairs.
QString DecodeViewerText(std::string_view bytes);

} // namespace sveltra
