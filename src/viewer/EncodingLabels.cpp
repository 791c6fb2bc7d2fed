#include "viewer/EncodingLabels.h"

#include "viewer/CharsetSupport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace sveltra {

namespace {

// Labels that browsers read differently from the converter's own names, or
// that the converter does not know at all.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kAliases = {{
    {"utf8", "UTF-8"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"x-unicode20utf8", "UTF-8"},
    {"utf-16", "UTF-8"},
    {"utf-16le", "UTF-8"},
    {"utf-16be", "UTF-8"},
    {"unicode", "UTF-8"},
    {"ucs-2", "UTF-8"},
    {"x-cp1251", "WINDOWS-1251"},
    {"cp1251", "WINDOWS-1251"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8_r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"866", "IBM866"},
    {"cp866", "IBM866"},
    {"csibm866", "IBM866"},
    {"x-mac-cyrillic", "MAC-CYRILLIC"},
    {"x-mac-ukrainian", "MAC-CYRILLIC"},
    // Pages that say Latin-1 or ASCII are read as Windows-1252 by browsers.
    {"iso-8859-1", "WINDOWS-1252"},
    {"iso8859-1", "WINDOWS-1252"},
    {"latin1", "WINDOWS-1252"},
    {"l1", "WINDOWS-1252"},
    {"us-ascii", "WINDOWS-1252"},
    {"ascii", "WINDOWS-1252"},
    {"x-user-defined", ""},
}};

std::string Trimmed(std::string_view label)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
    while (!label.empty() && blank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && blank(label.back()))
        label.remove_suffix(1);
    std::string lower(label);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

} // namespace

std::string EncodingForLabel(std::string_view label, const CharsetSupport& charsets)
{
    const std::string name = Trimmed(label);
    for (const auto& [alias, encoding] : kAliases) {
        if (name == alias)
            return std::string(encoding);
    }
    // A label such as "//TRANSLIT" would change how the converter works.
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    // The converter's names in capitals, as DecideEncoding gives them.
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return charsets.Knows(upper) ? upper : std::string();
}

} // namespace sveltra
