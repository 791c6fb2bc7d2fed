#pragma once
// Sets of element names looked up on every tag. A name of up to eight bytes
// is its bytes in one 64-bit number, so a lookup compares numbers instead of
// calling the library to compare strings; the few longer names are
// compared as strings.

#include "optimizer/AsciiText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sveltra {

// The name's bytes, lowered, as a number; only for names of up to 8 bytes.
constexpr std::uint64_t PackedName(std::string_view name)
{
    std::uint64_t packed = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        packed |= std::uint64_t{static_cast<unsigned char>(AsciiLower(name[i]))} << (8 * i);
    return packed;
}

template <std::size_t N>
class NameSet {
public:
    // `names` in lower case.
    constexpr explicit NameSet(const std::array<std::string_view, N>& names)
    {
        for (const std::string_view name : names) {
            if (name.size() <= 8)
                packed_[shortCount_++] = PackedName(name);
            else
                long_[longCount_++] = name;
        }
        std::sort(packed_.begin(), packed_.begin() + shortCount_);
    }

    // `name` in any letter case.
    constexpr bool Contains(std::string_view name) const
    {
        if (name.empty()) return false;
        if (name.size() <= 8)
            return std::binary_search(packed_.begin(), packed_.begin() + shortCount_, PackedName(name));
        for (std::size_t i = 0; i < longCount_; ++i)
            if (EqualsIgnoringCase(name, long_[i])) return true;
        return false;
    }

private:
    std::array<std::uint64_t, N> packed_{};
    std::array<std::string_view, N> long_{};
    std::size_t shortCount_ = 0, longCount_ = 0;
};

} // namespace sveltra
