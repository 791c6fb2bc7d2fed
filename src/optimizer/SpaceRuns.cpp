#include "optimizer/SpaceRuns.h"

#include "optimizer/ByteBlocks.h"

#include <bit>

namespace sveltra {

std::size_t CopyCollapsingSpaces(const char* src, std::size_t length, std::size_t readable, char* dst)
{
    std::size_t read = 0;
    std::size_t write = 0;
    bool afterBlank = false;  // the last byte written is a space

#if SVELTRA_BYTE_BLOCKS
    // Sixteen bytes at a time; bit i of a mask is byte i of the block. A byte
    // changes when it is a tab or a space right after a space or tab. Bytes
    // in front of the first change are stored as they are; at the change one
    // space goes out (unless one just did) and the run of blanks is passed.
    using namespace blocks;
    const Block space = Splat(' ');
    const Block tab = Splat('\t');
    while (read < length && readable - read >= 16) {
        const Block block = Load(src + read);
        Store(dst + write, block);
        const std::size_t inBlock = length - read < 16 ? length - read : 16;
        const unsigned valid = (1u << inBlock) - 1;
        const unsigned spaces = Bits(Equal(block, space)) & valid;
        const unsigned tabs = Bits(Equal(block, tab)) & valid;
        const unsigned blanks = spaces | tabs;
        const unsigned changes = tabs | (spaces & ((blanks << 1) | (afterBlank ? 1u : 0u)));
        if (changes == 0) {
            read += inBlock;
            write += inBlock;
            afterBlank = ((blanks >> (inBlock - 1)) & 1) != 0;
            continue;
        }
        const int first = std::countr_zero(changes);
        const bool spaceBefore = first == 0 ? afterBlank : ((blanks >> (first - 1)) & 1) != 0;
        write += static_cast<std::size_t>(first);
        if (!spaceBefore) dst[write++] = ' ';
        // A run that reaches the block's end goes on in the next block, where
        // its blanks are changes after a blank and write nothing.
        read += static_cast<std::size_t>(first + std::countr_one(blanks >> first));
        afterBlank = true;
    }
#else
    (void)readable;
#endif
    while (read < length) {
        const char c = src[read++];
        const bool blank = c == ' ' || c == '\t';
        if (!blank || !afterBlank) dst[write++] = blank ? ' ' : c;
        afterBlank = blank;
    }
    return write;
}

} // namespace sveltra
