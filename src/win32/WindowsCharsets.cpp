#include "win32/WindowsCharsets.h"

#include "win32/CyrillicDetector.h"
#include "win32/WindowsCodePages.h"

#include <cstdint>

namespace sveltra::win32 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-16 in either byte order: a surrogate without its partner, or a last
// byte without its pair, becomes U+FFFD.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    std::u16string text(units + bytes.size() % 2, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        text[i] = char16_t(bigEndian ? (p[2 * i] << 8) | p[2 * i + 1] : p[2 * i] | (p[2 * i + 1] << 8));
    for (std::size_t i = 0; i < units; ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < units && IsLowSurrogate(text[i + 1]))
            ++i;
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            text[i] = kReplacement;
    }
    if (bytes.size() % 2)
        text.back() = kReplacement;
    return text;
}

// UTF-32 in either byte order: a code past U+10FFFF or a surrogate, or bytes
// left over at the end, become U+FFFD.
std::u16string DecodeUtf32(std::string_view bytes, bool bigEndian)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::u16string text;
    text.reserve(bytes.size() / 4 + 1);
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const char32_t c = bigEndian ? char32_t(p[i]) << 24 | char32_t(p[i + 1]) << 16 | char32_t(p[i + 2]) << 8 | p[i + 3]
                                     : char32_t(p[i + 3]) << 24 | char32_t(p[i + 2]) << 16 | char32_t(p[i + 1]) << 8 | p[i];
        if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) {
            text += kReplacement;
        } else if (c >= 0x10000) {
            text += char16_t(0xD800 + ((c - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            text += char16_t(c);
        }
    }
    if (bytes.size() % 4)
        text += kReplacement;
    return text;
}

} // namespace

bool WindowsCharsets::Knows(const std::string& encoding) const
{
    return encoding == "UTF-16LE" || encoding == "UTF-16BE" || encoding == "UTF-32LE" || encoding == "UTF-32BE" ||
           CodePageOf(encoding) != 0;
}

std::string WindowsCharsets::Guess(std::span<const std::string_view> slices) const
{
    std::string sample;
    for (const std::string_view slice : slices)
        sample += slice;
    return DetectCyrillicCodePage(sample);
}

std::optional<std::u16string> WindowsCharsets::Decode(const std::string& encoding, std::string_view bytes) const
{
    if (encoding == "UTF-16LE" || encoding == "UTF-16BE")
        return DecodeUtf16(bytes, encoding.ends_with("BE"));
    if (encoding == "UTF-32LE" || encoding == "UTF-32BE")
        return DecodeUtf32(bytes, encoding.ends_with("BE"));
    const unsigned codePage = CodePageOf(encoding);
    if (codePage == 0)
        return std::nullopt;
    // Each byte gives at most one code unit in the code pages a page is
    // usually in; a multi-byte one may need more room, but never twice.
    for (std::size_t room = bytes.size() + 16;; room *= 2) {
        std::u16string decoded(room, u'\0');
        const std::size_t written = DecodeCodePage(codePage, bytes, decoded.data(), room);
        if (written != std::string_view::npos) {
            decoded.resize(written);
            return decoded;
        }
        if (room > 4 * bytes.size() + 64)
            return std::nullopt;
    }
}

} // namespace sveltra::win32
