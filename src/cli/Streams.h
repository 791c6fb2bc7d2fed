#pragma once
// Standard input and output in large pieces, for the "-" path.

#include "optimizer/OptimizeInPieces.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace sveltra::cli {

// `in` as an input read a piece at a time, when it is a regular file with at
// least `atLeast` bytes left from where it stands; null otherwise.
std::unique_ptr<PieceInput> RegularFileInput(std::FILE* in, std::uint64_t atLeast);

// Every byte of `in`: a regular file in one read of its size, anything else
// in blocks that double as they fill. Raises EReadError or std::bad_alloc.
std::string ReadStream(std::FILE* in);

// Writes `bytes` to `out` in one go and flushes; false when that fails.
bool WriteStream(std::FILE* out, std::string_view bytes);

} // namespace sveltra::cli
