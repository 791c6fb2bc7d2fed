#pragma once
// What the viewer asks of the system's character sets: which encodings it
// can decode, what its detector guesses for bytes of no declared encoding,
// and the decoding itself. Each toolkit's program gives its own.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sveltra {

class CharsetSupport {
public:
    virtual ~CharsetSupport() = default;

    // Whether `encoding` (a converter's name in capitals, e.g. "KOI8-R") can
    // be decoded.
    virtual bool Knows(const std::string& encoding) const = 0;

    // The detector's guess, in any letter case, for a text sampled in
    // `slices` (read in order, as one stream); empty when it has none.
    virtual std::string Guess(std::span<const std::string_view> slices) const = 0;

    // `bytes`, written in `encoding`, as UTF-16; a sequence the encoding
    // does not allow becomes U+FFFD. Nothing when `encoding` is not known.
    virtual std::optional<std::u16string> Decode(const std::string& encoding, std::string_view bytes) const = 0;
};

} // namespace sveltra
