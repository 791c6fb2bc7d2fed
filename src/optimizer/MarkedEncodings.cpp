#include "optimizer/MarkedEncodings.h"

#include <cstdint>

namespace sveltra {
namespace {

using Byte = unsigned char;

constexpr bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// Bytes of unit text for `value`: UTF-8's forms up to 21 bits, and for any
// larger 32-bit value a six-byte form led by 0xF8..0xFB that carries the top
// two bits, so that every value round-trips.
constexpr std::size_t TextLength(std::uint32_t value)
{
    if (value < 0x80) return 1;
    if (value < 0x800) return 2;
    if (value < 0x10000) return 3;
    if (value < 0x200000) return 4;
    return 6;
}

Byte* PutText(std::uint32_t value, Byte* out)
{
    const std::size_t length = TextLength(value);
    if (length == 1) {
        *out = static_cast<Byte>(value);
        return out + 1;
    }
    static constexpr Byte kLead[] = {0, 0, 0xC0, 0xE0, 0xF0, 0, 0xF8};
    for (std::size_t i = length - 1; i > 0; --i) {
        out[i] = static_cast<Byte>(0x80 | (value & 0x3F));
        value >>= 6;
    }
    out[0] = static_cast<Byte>(kLead[length] | value);
    return out + length;
}

// Reads one unit of unit text at text[i] and moves i past it. A sequence
// ends early at a byte that is no continuation byte, and a stray continuation
// byte stands for itself, so any text gives whole units and nothing is read
// past the end.
std::uint32_t TakeText(std::string_view text, std::size_t& i)
{
    const Byte lead = static_cast<Byte>(text[i++]);
    std::size_t more = 0;
    Byte payload = 0xFF;
    if (lead >= 0xF8) {
        more = 5;
        payload = 0x03;
    } else if (lead >= 0xF0) {
        more = 3;
        payload = 0x07;
    } else if (lead >= 0xE0) {
        more = 2;
        payload = 0x0F;
    } else if (lead >= 0xC0) {
        more = 1;
        payload = 0x1F;
    }
    std::uint32_t value = lead & payload;
    for (; more > 0 && i < text.size() && IsContinuation(static_cast<Byte>(text[i])); --more, ++i)
        value = (value << 6) | (static_cast<Byte>(text[i]) & 0x3F);
    return value;
}

template <std::size_t Size, bool BigEndian>
std::uint32_t LoadUnit(const Byte* p)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < Size; ++i) value = (value << 8) | p[BigEndian ? i : Size - 1 - i];
    return value;
}

template <std::size_t Size, bool BigEndian>
Byte* StoreUnit(std::uint32_t value, Byte* p)
{
    for (std::size_t i = 0; i < Size; ++i) p[BigEndian ? Size - 1 - i : i] = static_cast<Byte>(value >> (8 * i));
    return p + Size;
}

template <std::size_t Size, bool BigEndian>
std::string Decode(std::string_view units)
{
    const auto* const begin = reinterpret_cast<const Byte*>(units.data());
    const auto* const end = begin + units.size();
    std::size_t length = 0;
    for (const Byte* p = begin; p != end; p += Size) length += TextLength(LoadUnit<Size, BigEndian>(p));
    std::string text(length, '\0');
    Byte* out = reinterpret_cast<Byte*>(text.data());
    for (const Byte* p = begin; p != end; p += Size) out = PutText(LoadUnit<Size, BigEndian>(p), out);
    return text;
}

template <std::size_t Size, bool BigEndian>
std::string Encode(std::string_view text, const MarkedLayout& layout)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) TakeText(text, i);
    std::string file(layout.mark.size() + count * Size + layout.tail.size(), '\0');
    Byte* out = reinterpret_cast<Byte*>(file.data());
    out += layout.mark.copy(reinterpret_cast<char*>(out), layout.mark.size());
    for (std::size_t i = 0; i < text.size();) out = StoreUnit<Size, BigEndian>(TakeText(text, i), out);
    layout.tail.copy(reinterpret_cast<char*>(out), layout.tail.size());
    return file;
}

// True when everything after a 4-byte mark is whole UTF-32 LE units, each a
// code point (at most U+10FFFF, no surrogate).
bool ReadsAsUtf32LittleEndian(std::string_view fileBytes)
{
    const std::string_view units = fileBytes.substr(4);
    if (units.size() % 4 != 0) return false;
    const auto* p = reinterpret_cast<const Byte*>(units.data());
    for (std::size_t i = 0; i < units.size(); i += 4) {
        const std::uint32_t value = LoadUnit<4, false>(p + i);
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    return true;
}

} // namespace

std::optional<MarkedLayout> FindMarkedLayout(std::string_view fileBytes)
{
    static constexpr struct {
        std::string_view mark;
        std::size_t unitSize;
        bool bigEndian;
    } kMarks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), 4, false},
        {std::string_view("\0\0\xFE\xFF", 4), 4, true},
        {"\xFF\xFE", 2, false},
        {"\xFE\xFF", 2, true},
    };
    for (const auto& known : kMarks) {
        if (!fileBytes.starts_with(known.mark)) continue;
        // FF FE 00 00 also starts a UTF-16 LE file whose first character is
        // U+0000; only a file that reads as UTF-32 throughout is taken as one.
        if (known.unitSize == 4 && !known.bigEndian && !ReadsAsUtf32LittleEndian(fileBytes)) continue;
        MarkedLayout layout;
        layout.unitSize = known.unitSize;
        layout.bigEndian = known.bigEndian;
        layout.mark = fileBytes.substr(0, known.mark.size());
        const std::string_view rest = fileBytes.substr(known.mark.size());
        const std::size_t whole = rest.size() - rest.size() % known.unitSize;
        layout.units = rest.substr(0, whole);
        layout.tail = rest.substr(whole);
        return layout;
    }
    return std::nullopt;
}

std::string UnitsToText(const MarkedLayout& layout)
{
    if (layout.unitSize == 4)
        return layout.bigEndian ? Decode<4, true>(layout.units) : Decode<4, false>(layout.units);
    return layout.bigEndian ? Decode<2, true>(layout.units) : Decode<2, false>(layout.units);
}

std::string TextToFile(std::string_view text, const MarkedLayout& layout)
{
    if (layout.unitSize == 4)
        return layout.bigEndian ? Encode<4, true>(text, layout) : Encode<4, false>(text, layout);
    return layout.bigEndian ? Encode<2, true>(text, layout) : Encode<2, false>(text, layout);
}

std::string TranscodeAround(std::string_view fileBytes,
                            const std::function<std::string(std::string_view)>& byteRules)
{
    const std::optional<MarkedLayout> layout = FindMarkedLayout(fileBytes);
    if (!layout) return byteRules(fileBytes);
    return TextToFile(byteRules(UnitsToText(*layout)), *layout);
}

} // namespace sveltra
