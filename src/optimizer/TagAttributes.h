#pragma once
// Reading a start tag's attributes as a browser's tokenizer splits them.

#include "optimizer/AsciiText.h"

#include <optional>
#include <string_view>

namespace sveltra {

// The value of the first attribute of `tag` (from its '<' to its '>') named
// `lowerName` (any letter case in the tag), quotes removed; empty for an
// attribute without a value; nothing when the tag has no such attribute.
// Later attributes of the same name are ignored, as in a browser.
std::optional<std::string_view> AttributeValue(std::string_view tag, std::string_view lowerName);

// Calls `visit(name, value)` for each attribute of `tag` in order, until it
// returns false.
template <typename Visit>
void ForEachAttribute(std::string_view tag, Visit visit);

template <typename Visit>
void ForEachAttribute(std::string_view tag, Visit visit)
{
    constexpr auto IsTagSpace = IsAsciiWhitespace;
    std::size_t i = 1;
    while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;  // the tag's name
    while (i < tag.size()) {
        while (i < tag.size() && (IsTagSpace(tag[i]) || tag[i] == '/')) ++i;
        if (i >= tag.size() || tag[i] == '>') return;
        const std::size_t nameStart = i++;  // '=' here starts a name
        while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '=') ++i;
        const std::string_view name = tag.substr(nameStart, i - nameStart);
        while (i < tag.size() && IsTagSpace(tag[i])) ++i;
        std::string_view value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && IsTagSpace(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                std::size_t close = tag.find(tag[i], i + 1);
                if (close == std::string_view::npos) close = tag.size();
                value = tag.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != '>') ++i;
                value = tag.substr(start, i - start);
            }
        }
        if (!visit(name, value)) return;
    }
}

} // namespace sveltra
