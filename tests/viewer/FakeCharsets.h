#pragma once
// Character sets for the viewer's tests: a fixed list of known encodings,
// a detector that answers what it is told, and decoders simple enough to
// check by eye (each byte one character; UTF-16LE by pairs).

#include "viewer/CharsetSupport.h"

#include <set>
#include <string>
#include <vector>

namespace sveltra::test {

class FakeCharsets final : public CharsetSupport {
public:
    std::set<std::string> known{"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE",
                                "WINDOWS-1251", "WINDOWS-1252", "KOI8-R", "KOI8-U", "IBM866", "IBM855"};
    std::string guess;
    mutable std::vector<std::string_view> slicesSeen;

    bool Knows(const std::string& encoding) const override { return known.count(encoding) > 0; }

    std::string Guess(std::span<const std::string_view> slices) const override
    {
        slicesSeen.assign(slices.begin(), slices.end());
        return guess;
    }

    std::optional<std::u16string> Decode(const std::string& encoding, std::string_view bytes) const override
    {
        if (!Knows(encoding))
            return std::nullopt;
        std::u16string text;
        if (encoding == "UTF-16LE") {
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
                text += char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
            return text;
        }
        for (const char c : bytes)
            text += char16_t(static_cast<unsigned char>(c));
        return text;
    }
};

} // namespace sveltra::test
