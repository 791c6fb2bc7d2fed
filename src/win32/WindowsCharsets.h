#pragma once
// The Windows program's character sets: the system's converters
// (MultiByteToWideChar) for UTF-8 and the code pages, the Unicode encodings
// read directly, and the system's multi-language service as the detector.

#include "viewer/CharsetSupport.h"

namespace sveltra::win32 {

class WindowsCharsets final : public CharsetSupport {
public:
    bool Knows(const std::string& encoding) const override;
    std::string Guess(std::span<const std::string_view> slices) const override;
    std::optional<std::u16string> Decode(const std::string& encoding, std::string_view bytes) const override;
};

} // namespace sveltra::win32
