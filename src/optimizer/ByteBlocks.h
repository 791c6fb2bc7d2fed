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

#include <bit>

namespace sveltra {

// The first byte of [p, end) that is `a`, `b` or `c` (repeat one to look
// for fewer), or `end` when there is none. Only bytes before `end` are read:
// blocks while sixteen remain, then byte by byte, so short searches cost no
// library call and the last bytes of a buffer are never overread.
inline const char* FindFirstOf(const char* p, const char* end, char a, char b, char c)
{
#if SVELTRA_BYTE_BLOCKS
    using namespace blocks;
    const Block blockA = Splat(a);
    const Block blockB = Splat(b);
    const Block blockC = Splat(c);
    for (; end - p >= 16; p += 16) {
        const Block block = Load(p);
        const unsigned hits = Bits(Or(Or(Equal(block, blockA), Equal(block, blockB)), Equal(block, blockC)));
        if (hits != 0) return p + std::countr_zero(hits);
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

// The first CR or LF of [p, end), or `end`.
inline const char* FindLineEnd(const char* p, const char* end) { return FindFirstOf(p, end, '\r', '\n', '\n'); }

} // namespace sveltra
