#pragma once
// What the viewer's window says of the file it shows: its title, the size
// and the count of lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sveltra {

// "Просмотр файла - " and the file's path as it stands.
std::string ViewerTitle(std::string_view shownPath);

// The size label for the size the viewer holds (ViewerText::heldSize).
std::string SizeText(std::size_t heldSize);

// The lines the count label gives for `displayLines` display lines: a last
// line that is empty is one display line, but not counted.
long long CountedLines(long long displayLines, bool lastLineEmpty);

// The count label, with wrapping on or off; `lines` is empty while the
// wrapped lines are being counted for the present width, so the label shows
// no number rather than one for another width.
std::string LineCountText(bool wrap, std::optional<long long> lines);

} // namespace sveltra
