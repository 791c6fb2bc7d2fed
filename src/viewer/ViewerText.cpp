#include "viewer/ViewerText.h"

#include "viewer/CharsetSupport.h"
#include "viewer/EncodingDecision.h"

#include <span>
#include <utility>

namespace sveltra {

namespace {

constexpr char16_t kNulPicture = 0x2400; // SYMBOL FOR NULL
constexpr char16_t kReplacement = 0xFFFD;

// Line breaks that holding the text as CR LF widens by one code unit.
template <typename Unit>
std::size_t LoneBreaks(std::span<const Unit> units)
{
    std::size_t lone = 0;
    const std::size_t size = units.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (units[i] == Unit('\r')) {
            if (i + 1 < size && units[i + 1] == Unit('\n'))
                ++i;
            else
                ++lone;
        } else if (units[i] == Unit('\n')) {
            ++lone;
        }
    }
    return lone;
}

void ShowControlsAsText(std::u16string& text)
{
    // A text area starts a line of its own at U+2028, U+2029, U+FDD0 and
    // U+FDD1; shown as they stand they would split the file's lines.
    for (char16_t& c : text) {
        if (c == 0)
            c = kNulPicture;
        else if ((c & 0xFFFE) == 0x2028 || (c & 0xFFFE) == 0xFDD0)
            c = kReplacement;
    }
}

} // namespace

ViewerText DecodeViewerText(std::string_view bytes, const CharsetSupport& charsets)
{
    const TextEncoding encoding = DecideEncoding(bytes, charsets);
    const std::string_view text = bytes.substr(encoding.markSize);
    ViewerText result;
    std::optional<std::u16string> decoded = charsets.Decode(encoding.name, text);
    if (!decoded) // the converter does not know it after all
        decoded = charsets.Decode("WINDOWS-1251", text);
    if (decoded)
        result.characters = std::move(*decoded);
    if (encoding.name.starts_with("UTF-16") || encoding.name.starts_with("UTF-32")) {
        // CR and LF are whole code units here, never parts of others.
        const std::size_t unitSize = encoding.name.starts_with("UTF-32") ? 4 : 2;
        result.heldSize = bytes.size() + unitSize * LoneBreaks(std::span<const char16_t>(result.characters));
    } else {
        // In UTF-8 and the code pages a CR or LF byte is always that character.
        result.heldSize = bytes.size() + LoneBreaks(std::span(bytes.data(), bytes.size()));
    }
    ShowControlsAsText(result.characters);
    return result;
}

} // namespace sveltra
