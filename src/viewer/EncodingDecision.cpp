#include "viewer/EncodingDecision.h"

#include "optimizer/MarkedEncodings.h"
#include "viewer/CharsetSupport.h"
#include "viewer/MetaCharset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <vector>

namespace sveltra {

namespace {

constexpr const char* kFallback = "WINDOWS-1251";

// Well-formed UTF-8 has at least this many good multi-byte sequences for
// each bad one; text in a single-byte code page has next to none.
constexpr std::size_t kGoodPerBad = 4;

// The detector reads this much of a large file, in slices spread over it,
// so that a page whose head is plain ASCII is still judged by its text.
constexpr std::size_t kSampleSlices = 16;
constexpr std::size_t kSliceSize = 16 * 1024;

// What the detector may answer that we take; anything else (a Western or
// multi-byte guess) falls back to Windows-1251, as for a Russian reader.
constexpr std::array<std::pair<std::string_view, const char*>, 8> kCyrillicPages = {{
    {"WINDOWS-1251", "WINDOWS-1251"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"IBM866", "IBM866"},
    {"IBM855", "IBM855"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"MAC-CYRILLIC", "MAC-CYRILLIC"},
    {"X-MAC-CYRILLIC", "MAC-CYRILLIC"},
}};

std::size_t SequenceLength(const unsigned char* p, std::size_t left)
{
    const unsigned char lead = p[0];
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

std::string Detected(std::string_view bytes, const CharsetSupport& charsets)
{
    std::vector<std::string_view> slices;
    if (bytes.size() <= kSampleSlices * kSliceSize) {
        slices.push_back(bytes);
    } else {
        const std::size_t step = bytes.size() / kSampleSlices;
        for (std::size_t slice = 0; slice < kSampleSlices; ++slice)
            slices.push_back(bytes.substr(slice * step, kSliceSize));
    }
    std::string answer = charsets.Guess(slices);
    std::transform(answer.begin(), answer.end(), answer.begin(),
                   [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
    for (const auto& [name, encoding] : kCyrillicPages) {
        if (answer == name)
            return encoding;
    }
    return kFallback;
}

} // namespace

Utf8Tally TallyUtf8(std::string_view bytes)
{
    Utf8Tally tally;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    bool inError = false;
    for (std::size_t i = 0; i < size;) {
        // Plain ASCII eight bytes at a time: most of any page.
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                inError = false;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            inError = false;
            continue;
        }
        if (const std::size_t length = SequenceLength(p + i, size - i)) {
            ++tally.multiByte;
            i += length;
            inError = false;
        } else {
            tally.errors += inError ? 0 : 1;
            inError = true;
            ++i;
        }
    }
    return tally;
}

TextEncoding DecideEncoding(std::string_view bytes, const CharsetSupport& charsets)
{
    // The optimizer's reading of a UTF-16 or UTF-32 mark, so that the viewer
    // shows a file in the encoding it is optimized in.
    if (const auto marked = FindMarkedLayout(bytes)) {
        std::string name = marked->unitSize == 4 ? "UTF-32" : "UTF-16";
        return {name + (marked->bigEndian ? "BE" : "LE"), marked->mark.size()};
    }
    if (constexpr std::string_view utf8Mark = "\xEF\xBB\xBF"; bytes.starts_with(utf8Mark))
        return {"UTF-8", utf8Mark.size()};
    if (std::string declared = DeclaredEncoding(bytes, charsets); !declared.empty())
        return {std::move(declared), 0};
    const Utf8Tally tally = TallyUtf8(bytes);
    if (tally.errors == 0 || tally.multiByte >= kGoodPerBad * tally.errors)
        return {"UTF-8", 0};
    return {Detected(bytes, charsets), 0};
}

} // namespace sveltra
