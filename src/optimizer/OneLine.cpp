#include "optimizer/OneLine.h"

#include "optimizer/ByteBlocks.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace sveltra {

void LineEndsToSpaces(std::string& joined)
{
    char* s = joined.data();
    const std::size_t n = joined.size();
    std::size_t write = 0;
    for (std::size_t read = 0; read < n;) {
        const auto* cr = static_cast<const char*>(std::memchr(s + read, '\r', n - read));
        const std::size_t lineEnd = static_cast<std::size_t>(cr - s);  // a joined text ends with CR LF
        if (write != read) std::memmove(s + write, s + read, lineEnd - read);
        write += lineEnd - read;
        s[write++] = ' ';
        read = lineEnd + 2;
    }
    joined.resize(write);
}

// Occurrences never overlap (a '<' is never a '>'), so replacing each one
// found in the original bytes is what a left-to-right replacement gives.
void CloseTagGaps(std::string& text)
{
    text.resize(CloseTagGaps(text.data(), text.size()));
}

std::size_t CloseTagGaps(char* s, std::size_t n)
{
    std::size_t write = 0;
    std::size_t read = 0;  // bytes before `read` are settled
    auto dropSpaceBefore = [&](std::size_t lessThan) {
        const std::size_t keep = lessThan - 1 - read;
        if (write != read) std::memmove(s + write, s + read, keep);
        write += keep;
        read = lessThan;
    };
    std::size_t at = 2;  // where a '<' that ends an occurrence may stand
#if SVELTRA_BYTE_BLOCKS
    // Bit i: "> <" ends at at + i. Each block is read before anything is
    // written over it, and writes stay at least one byte behind the bytes
    // read: they lag by the number of occurrences replaced.
    using namespace blocks;
    const Block gt = Splat('>');
    const Block space = Splat(' ');
    const Block lt = Splat('<');
    for (; at + 16 <= n; at += 16) {
        const Block before2 = Load(s + at - 2);
        const Block before1 = Load(s + at - 1);
        const Block here = Load(s + at);
        unsigned hits = Bits(And(And(Equal(before2, gt), Equal(before1, space)), Equal(here, lt)));
        for (; hits != 0; hits &= hits - 1) dropSpaceBefore(at + static_cast<std::size_t>(std::countr_zero(hits)));
    }
#endif
    for (; at < n; ++at)
        if (s[at] == '<' && s[at - 1] == ' ' && s[at - 2] == '>') dropSpaceBefore(at);
    if (write != read) std::memmove(s + write, s + read, n - read);
    return write + (n - read);
}

} // namespace sveltra
