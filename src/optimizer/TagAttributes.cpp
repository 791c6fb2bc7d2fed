/*
 * Looks up one attribute by walking the tag with ForEachAttribute.
 */
#include "optimizer/TagAttributes.h"

namespace sveltra {

std::optional<std::string_view> AttributeValue(std::string_view tag, std::string_view lowerName)
{
    std::optional<std::string_view> found;
    ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
        // Returning false stops the walk, so a later attribute of the same name never replaces the
        // first match.
        if (!EqualsIgnoringCase(name, lowerName)) return true;
        found = value;
        return false;
    });
    return found;
}

} // namespace sveltra
