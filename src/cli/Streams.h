#pragma once
// Standard input and output in large pieces, for the "-" path.

#include <cstdio>
#include <string>
#include <string_view>

namespace sveltra::cli {

// Every byte of `in`: a regular file in one read of its size, anything else
// in blocks that double as they fill. Raises EReadError or std::bad_alloc.
std::string ReadStream(std::FILE* in);

// Writes `bytes` to `out` in one go and flushes; false when that fails.
bool WriteStream(std::FILE* out, std::string_view bytes);

} // namespace sveltra::cli
