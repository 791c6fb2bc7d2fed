#pragma once
// A text in memory as the input of the piece-by-piece rules.

#include "optimizer/OptimizeInPieces.h"

#include <cstdint>
#include <string_view>

namespace sveltra::test {

class TextInput : public PieceInput {
public:
    explicit TextInput(std::string_view text) : text_(text) {}
    std::uint64_t Size() const override { return text_.size(); }
    void ReadAt(std::uint64_t offset, char* to, std::size_t size) override
    {
        text_.copy(to, size, static_cast<std::size_t>(offset));
    }

private:
    std::string_view text_;
};

} // namespace sveltra::test
