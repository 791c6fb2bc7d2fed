#include "optimizer/LineEnds.h"

#include "optimizer/ByteBlocks.h"

#include <cstring>
#include <utility>

namespace sveltra {
namespace {

std::string_view LineEndOf(LineEndStyle style)
{
    switch (style) {
    case LineEndStyle::CrLf: return "\r\n";
    case LineEndStyle::Cr: return "\r";
    case LineEndStyle::Lf: break;
    }
    return "\n";
}

// s[0, n) with each CR LF written as `style`'s line end, in place; returns
// the new size. Only CR LF pairs change, so a CR without its LF (a piece cut
// between them) stays for the caller.
std::size_t RewriteCrLf(char* s, std::size_t n, LineEndStyle style)
{
    if (style == LineEndStyle::CrLf) return n;
    std::size_t write = 0;
    std::size_t read = 0;
    for (;;) {
        const void* found = n > read ? std::memchr(s + read, '\r', n - read) : nullptr;
        if (found == nullptr) break;
        const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - s);
        if (cr + 1 >= n || s[cr + 1] != '\n') {
            const std::size_t keep = cr + 1 - read;
            if (write != read) std::memmove(s + write, s + read, keep);
            write += keep;
            read = cr + 1;
            continue;
        }
        // Keep the CR for a lone-CR file, else the LF.
        const std::size_t keep = cr - read;
        if (write != read) std::memmove(s + write, s + read, keep);
        write += keep;
        s[write++] = style == LineEndStyle::Cr ? '\r' : '\n';
        read = cr + 2;
    }
    if (write != read) std::memmove(s + write, s + read, n - read);
    return write + (n - read);
}

} // namespace

void LineEndCensus::See(std::string_view stretch)
{
    const char* s = stretch.data();
    const std::size_t n = stretch.size();
    if (n == 0) return;
    std::size_t i = 0;
    if (pendingCr_) {
        pendingCr_ = false;
        if (s[0] == '\n') {
            crLf_ = true;
            i = 1;
        } else {
            loneCr_ = true;
        }
    }
    // s[i - 1], when there is one, is no CR that still waits for its LF.
    bool prevCr = false;
#if SVELTRA_BYTE_BLOCKS
    using namespace blocks;
    const Block cr = Splat('\r');
    const Block lf = Splat('\n');
    for (; i + 17 <= n && !Decided(); i += 16) {
        const Block block = Load(s + i);
        const unsigned crs = Bits(Equal(block, cr));
        const unsigned lfs = Bits(Equal(block, lf));
        if ((crs | lfs) == 0) {
            prevCr = false;
            continue;
        }
        const unsigned lfNext = Bits(Equal(Load(s + i + 1), lf));
        const unsigned crBefore = ((crs << 1) | (prevCr ? 1u : 0u)) & 0xffffu;
        if ((lfs & ~crBefore) != 0) loneLf_ = true;
        if ((crs & ~lfNext) != 0) loneCr_ = true;
        if ((crs & lfNext) != 0) crLf_ = true;
        prevCr = (crs >> 15) != 0;
    }
#endif
    if (Decided()) {
        lastWasLineEnd_ = s[n - 1] == '\r' || s[n - 1] == '\n';
        return;
    }
    for (; i < n; ++i) {
        const char c = s[i];
        if (c == '\n') {
            if (!prevCr) loneLf_ = true;
        } else if (c == '\r') {
            if (i + 1 == n) pendingCr_ = true;
            else if (s[i + 1] == '\n') crLf_ = true;
            else loneCr_ = true;
        }
        prevCr = c == '\r';
    }
    lastWasLineEnd_ = s[n - 1] == '\r' || s[n - 1] == '\n';
}

LineEndFacts LineEndCensus::Facts() const
{
    LineEndFacts facts;
    const bool loneCr = loneCr_ || pendingCr_;
    if (crLf_ && !loneLf_ && !loneCr) facts.style = LineEndStyle::CrLf;
    else if (loneCr && !loneLf_ && !crLf_) facts.style = LineEndStyle::Cr;
    facts.endsWithLineEnd = lastWasLineEnd_;
    return facts;
}

LineEndFacts LineEndFactsOf(std::string_view input, LineEnds choice)
{
    LineEndFacts facts;
    if (choice == LineEnds::Auto) {
        LineEndCensus census;
        census.See(input);
        facts = census.Facts();
    }
    // Past a decided census the last byte still counts.
    facts.endsWithLineEnd = !input.empty() && (input.back() == '\r' || input.back() == '\n');
    return facts;
}

void FitLineEnds(std::string& result, const LineEndFacts& facts, bool joined)
{
    if (result.ends_with("\r\n")) {
        result.resize(result.size() - 2);
        // The joined text's last space stands for the last line's line end.
        if (joined && result.ends_with(' ')) result.pop_back();
        if (facts.endsWithLineEnd) result.append("\r\n");
    }
    result.resize(RewriteCrLf(result.data(), result.size(), facts.style));
}

void LineEndFitter::Piece(std::string_view piece)
{
    if (piece.empty()) return;
    buffer_ = std::move(carry_);
    carry_.clear();
    buffer_.append(piece);
    // The last line end may be the result's last; a CR may have its LF in
    // the next piece.
    if (buffer_.ends_with("\r\n")) carry_ = "\r\n";
    else if (buffer_.ends_with('\r')) carry_ = "\r";
    buffer_.resize(buffer_.size() - carry_.size());
    buffer_.resize(RewriteCrLf(buffer_.data(), buffer_.size(), facts_.style));
    if (!buffer_.empty()) sink_(buffer_);
}

void LineEndFitter::Finish()
{
    if (carry_ == "\r\n") {
        if (facts_.endsWithLineEnd) sink_(LineEndOf(facts_.style));
    } else if (!carry_.empty()) {
        sink_(carry_);
    }
    carry_.clear();
}

} // namespace sveltra
