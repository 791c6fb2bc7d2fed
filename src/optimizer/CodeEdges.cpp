#include "optimizer/CodeEdges.h"

#include "optimizer/AsciiText.h"
#include "optimizer/TagAttributes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sveltra {
namespace {

// True when `tag` opens an element named `lowerName`.
bool OpensElement(std::string_view tag, std::string_view lowerName)
{
    if (tag.size() < lowerName.size() + 2 || tag[0] != '<') return false;
    const char after = tag[lowerName.size() + 1];
    return EqualsIgnoringCase(tag.substr(1, lowerName.size()), lowerName) &&
           (IsAsciiWhitespace(after) || after == '/' || after == '>');
}

// The type strings a browser runs as JavaScript (the HTML standard's
// "JavaScript MIME type essence match", plus "module") or reads as JSON data
// (import maps, speculation rules and the JSON data blocks pages carry).
constexpr auto kCodeTypes = std::to_array<std::string_view>({
    "application/ecmascript", "application/javascript", "application/json", "application/ld+json",
    "application/x-ecmascript", "application/x-javascript", "importmap", "module", "speculationrules",
    "text/ecmascript", "text/javascript", "text/javascript1.0", "text/javascript1.1", "text/javascript1.2",
    "text/javascript1.3", "text/javascript1.4", "text/javascript1.5", "text/jscript", "text/livescript",
    "text/x-ecmascript", "text/x-javascript",
});

bool IsCodeType(std::string_view type)
{
    return std::any_of(kCodeTypes.begin(), kCodeTypes.end(),
                       [&](std::string_view known) { return EqualsIgnoringCase(type, known); });
}

// A script's type as a browser takes it: the type attribute, else "text/" and
// the language attribute, else JavaScript.
bool IsCodeScript(std::string_view tag)
{
    const auto type = AttributeValue(tag, "type");
    if (type && !type->empty()) return IsCodeType(StripAsciiWhitespace(*type));
    const auto language = AttributeValue(tag, "language");
    if (type || !language || language->empty()) return true;
    const std::string_view prefix = "text/";
    if (language->size() > 32) return false;
    std::array<char, 40> name{};
    std::memcpy(name.data(), prefix.data(), prefix.size());
    std::memcpy(name.data() + prefix.size(), language->data(), language->size());
    return IsCodeType(std::string_view(name.data(), prefix.size() + language->size()));
}

bool IsCssStyle(std::string_view tag)
{
    const auto type = AttributeValue(tag, "type");
    return !type || type->empty() || EqualsIgnoringCase(*type, "text/css");
}

} // namespace

std::optional<CodeEdges> CodeEdgesOf(std::string_view element, std::size_t innerBegin, std::size_t innerEnd)
{
    if (innerBegin > innerEnd || innerEnd >= element.size()) return std::nullopt;  // no end tag
    const std::string_view tag = element.substr(0, innerBegin);
    if (OpensElement(tag, "script")) {
        if (!IsCodeScript(tag)) return std::nullopt;
    } else if (!OpensElement(tag, "style") || !IsCssStyle(tag)) {
        return std::nullopt;
    }
    CodeEdges edges{innerBegin, innerBegin, innerEnd, innerEnd};
    while (edges.codeBegin < innerEnd && IsAsciiWhitespace(element[edges.codeBegin])) ++edges.codeBegin;
    if (edges.codeBegin == innerEnd) {
        edges.codeEnd = innerEnd;
        return edges;
    }
    while (IsAsciiWhitespace(element[edges.codeEnd - 1])) --edges.codeEnd;
    if (element[edges.codeEnd - 1] == '\\') return std::nullopt;
    edges.codeNeedsLineStart = element[edges.codeBegin] == '#' || element[edges.codeBegin] == '-';
    return edges;
}

std::size_t ShapeCodeEdge(std::string_view edge, ActionFlags flags, bool keepOneLineEnd, std::string_view lineEnd,
                          char* out)
{
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < edge.size(); ++i) {
        if (edge[i] == '\r' && i + 1 < edge.size() && edge[i + 1] == '\n') ++i;
        if (edge[i] == '\r' || edge[i] == '\n') ++lineEnds;
    }
    if (lineEnds == 0) {
        std::memcpy(out, edge.data(), edge.size());
        return edge.size();
    }
    // The line ends written: all, one when the blank lines between go, none
    // when lines are joined.
    std::size_t ends = flags.Empty ? 1 : lineEnds;
    if (flags.Return) ends = keepOneLineEnd ? 1 : 0;
    std::size_t wrote = 0;
    std::size_t line = 0;  // which part of the edge: 0 before its first line end
    for (std::size_t i = 0; i < edge.size(); ++i) {
        const char c = edge[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < edge.size() && edge[i + 1] == '\n') ++i;
            ++line;
            // With fewer line ends, the one kept stands after the first part.
            if (line <= ends) {
                std::memcpy(out + wrote, lineEnd.data(), lineEnd.size());
                wrote += lineEnd.size();
            }
            continue;
        }
        const bool wholeBlankLine = line > 0 && line < lineEnds;
        if (flags.Probels || (flags.Empty && wholeBlankLine)) continue;
        out[wrote++] = c;
    }
    return wrote;
}

} // namespace sveltra
