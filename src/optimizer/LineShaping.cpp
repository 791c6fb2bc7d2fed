#include "optimizer/LineShaping.h"

#include "optimizer/ByteBlocks.h"
#include "optimizer/SpaceRuns.h"
#include "optimizer/TextRules.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace sveltra {
namespace {

// One line: where it ends (its first CR or LF, or the end of the text) and
// its trimmed form [first, last), empty when the line is blank.
struct LineBounds {
    const char* end;
    const char* first;
    const char* last;
};

// Scans the line that starts at p, up to `end` at most.
// Linear in the line's length; sixteen bytes at a time where the machine
// allows, so a line costs few branches however its blanks are spread.
LineBounds ScanLine(const char* p, const char* end)
{
    const char* first = nullptr;
    const char* last = p;
    auto seeNonBlank = [&](const char* at, unsigned mask) {
        if (mask == 0) return;
        if (first == nullptr) first = at + std::countr_zero(mask);
        last = at + (32 - std::countl_zero(mask));
    };
#if SVELTRA_BYTE_BLOCKS
    using namespace blocks;
    const Block cr = Splat('\r');
    const Block lf = Splat('\n');
    const Block highestBlank = Splat(0x20);
    for (; end - p >= 16; p += 16) {
        const Block block = Load(p);
        const unsigned ends = Bits(Or(Equal(block, cr), Equal(block, lf)));
        const unsigned blanks = Bits(AtMost(block, highestBlank));
        const unsigned nonBlanks = ~blanks & 0xffffu;
        if (ends != 0) {
            const int lineLength = std::countr_zero(ends);
            seeNonBlank(p, nonBlanks & ((1u << lineLength) - 1));
            p += lineLength;
            return {p, first ? first : p, first ? last : p};
        }
        seeNonBlank(p, nonBlanks);
    }
#endif
    for (; p < end && !IsLineEndByte(*p); ++p)
        if (!IsBlankByte(*p)) seeNonBlank(p, 1);
    return {p, first ? first : p, first ? last : p};
}

// Copies src[0, length) to dst; src[length, readable) may be read and dst
// needs room for length + 16 bytes, so short lines take a few block moves
// instead of a library call each.
void CopyLine(char* dst, const char* src, std::size_t length, std::size_t readable)
{
#if SVELTRA_BYTE_BLOCKS
    if (length <= 256 && readable - length >= 16) {
        for (std::size_t i = 0; i < length; i += 16) blocks::Store(dst + i, blocks::Load(src + i));
        return;
    }
#else
    (void)readable;
#endif
    std::memcpy(dst, src, length);
}

// Appends to a string through a raw cursor. The string grows a slice at a
// time (zero-filled, then overwritten), so only bytes about to be written
// are ever touched, and it is cut to what was written at the end.
class Appender {
public:
    explicit Appender(std::string& out) : out_(out), written_(out.size()) {}
    ~Appender() { out_.resize(written_); }

    // Room for `bytes` more bytes at the cursor.
    char* room(std::size_t bytes)
    {
        if (out_.size() - written_ < bytes) out_.resize(std::max(out_.size() + kSlice, written_ + bytes));
        return out_.data() + written_;
    }
    void advance(std::size_t bytes) { written_ += bytes; }

private:
    static constexpr std::size_t kSlice = 64 * 1024;
    std::string& out_;
    std::size_t written_;
};

} // namespace

LineShaping ShapingFor(ActionFlags flags)
{
    return {flags.Probels, flags.Probels2, flags.Empty, flags.Return && !(flags.Comments && flags.Empty)};
}

std::string SplitShapeJoin(std::string_view bytes, LineShaping shaping)
{
    std::string joined;
    if (bytes.empty()) return joined;
    // Room for the worst case (every byte a lone line end) so the text never
    // moves; pages that are never written are never touched.
    joined.reserve(2 * bytes.size() + 2);
    {
        Appender out(joined);
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (p < end) {
            const LineBounds bounds = ScanLine(p, end);
            const bool blank = bounds.first == bounds.last;
            if (!(shaping.empty && blank)) {
                const char* from = shaping.trim ? bounds.first : p;
                const char* to = shaping.trim ? bounds.last : bounds.end;
                const std::string_view line(from, static_cast<std::size_t>(to - from));
                const auto readable = static_cast<std::size_t>(end - line.data());
                char* d = out.room(line.size() + 16);
                std::size_t length = line.size();
                if (shaping.spaces) length = CopyCollapsingSpaces(line.data(), line.size(), readable, d);
                else CopyLine(d, line.data(), length, readable);
                if (shaping.join) {
                    d[length] = ' ';
                    out.advance(length + 1);
                } else {
                    d[length] = '\r';
                    d[length + 1] = '\n';
                    out.advance(length + 2);
                }
            }
            p = AfterLineEnd(bounds.end, end);
        }
    }
    return joined;
}

} // namespace sveltra
