#include "TextRules.h"

namespace sveltra {

std::size_t Position(std::string_view pattern, std::string_view text)
{
    if (pattern.empty() || text.empty()) return 0;
    std::size_t found = text.find(pattern);
    return found == std::string_view::npos ? 0 : found + 1;
}

void RemoveBytes(std::string& text, long long index, long long count)
{
    const auto length = static_cast<long long>(text.size());
    if (length == 0 || index < 1 || index > length || count <= 0) return;
    const long long available = length - index + 1;
    text.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count < available ? count : available));
}

std::string ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    if (pattern.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t found; (found = text.find(pattern, from)) != std::string_view::npos;
         from = found + pattern.size()) {
        result.append(text, from, found - from);
        result.append(replacement);
    }
    result.append(text, from);
    return result;
}

} // namespace sveltra
