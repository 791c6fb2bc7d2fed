#pragma once
// The Linux program's character sets: Qt's own decoders for the Unicode
// encodings, the system's converter (iconv) for the code pages, and uchardet
// as the detector.

#include "viewer/CharsetSupport.h"

namespace sveltra {

class SystemCharsets final : public CharsetSupport {
public:
    bool Knows(const std::string& encoding) const override;
    std::string Guess(std::span<const std::string_view> slices) const override;
    std::optional<std::u16string> Decode(const std::string& encoding, std::string_view bytes) const override;
};

} // namespace sveltra
