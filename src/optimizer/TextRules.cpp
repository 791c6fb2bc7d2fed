/*
 * Replaces a pattern throughout a text in one left-to-right pass.
 */
#include "optimizer/TextRules.h"

namespace sveltra {

std::string ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    // Searching resumes past each match, so replacing "aa" in "aaa" with "b" gives "ba".
    for (std::size_t found; (found = text.find(pattern, from)) != std::string_view::npos;
         from = found + pattern.size()) {
        result.append(text, from, found - from);
        result.append(replacement);
    }
    result.append(text, from);
    return result;
}

} // namespace sveltra
