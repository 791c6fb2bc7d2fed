#include "optimizer/TagAttributes.h"

namespace sveltra {

std::optional<std::string_view> AttributeValue(std::string_view tag, std::string_view lowerName)
{
    std::optional<std::string_view> found;
    ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
        if (name.size() != lowerName.size()) return true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
            if (c != lowerName[i]) return true;
        }
        found = value;
        return false;
    });
    return found;
}

} // namespace sveltra
