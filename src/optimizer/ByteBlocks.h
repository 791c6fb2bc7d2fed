#pragma once
// Sixteen-byte blocks for the optimizer's scans: the one place that names the
// SSE2 intrinsics, internal to the optimizer. SVELTRA_BYTE_BLOCKS is 1 where
// the machine has them; elsewhere it is 0 and each scan runs its byte-at-a-time
// loop alone, which gives the same bytes.

#if defined(__SSE2__)

#define SVELTRA_BYTE_BLOCKS 1

#include <cstddef>
#include <emmintrin.h>

namespace sveltra::blocks {

using Block = __m128i;
inline constexpr std::size_t kBytes = 16;

// Unaligned: any address with 16 readable (or writable) bytes.
inline Block Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(char* p, Block block) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block); }
// Sixteen copies of one byte.
inline Block Splat(char c) { return _mm_set1_epi8(c); }

// Byte masks: 0xFF where the byte of `block` is equal to (is, as unsigned,
// at most) the one of `than`, 0 elsewhere.
inline Block Equal(Block block, Block than) { return _mm_cmpeq_epi8(block, than); }
inline Block AtMost(Block block, Block than) { return _mm_cmpeq_epi8(_mm_min_epu8(block, than), block); }
inline Block Or(Block a, Block b) { return _mm_or_si128(a, b); }
inline Block And(Block a, Block b) { return _mm_and_si128(a, b); }

// A byte mask as bits: bit i is set when byte i is.
inline unsigned Bits(Block mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask)); }

} // namespace sveltra::blocks

#else

#define SVELTRA_BYTE_BLOCKS 0

#endif
