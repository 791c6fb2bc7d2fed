/*
 * Builds the viewer's labels from figures it is given. A last line that is empty is left out of
 * the line count.
 */
#include "window/ViewerFigures.h"

namespace sveltra {

std::string ViewerTitle(std::string_view shownPath) { return "Просмотр файла - " + std::string(shownPath); }

std::string SizeText(std::size_t heldSize) { return "Размер файла -  " + std::to_string(heldSize) + " Байт.    "; }

long long CountedLines(long long displayLines, bool lastLineEmpty)
{
    // Example: 8 display lines whose last one is empty count as 7.
    return lastLineEmpty ? displayLines - 1 : displayLines;
}

std::string LineCountText(bool wrap, std::optional<long long> lines)
{
    // With no count given, the label ends after its caption.
    std::string text = wrap ? "Всего строк с учетом переноса -  " : "Всего строк без учета переноса -  ";
    if (lines)
        text += std::to_string(*lines);
    return text;
}

} // namespace sveltra
