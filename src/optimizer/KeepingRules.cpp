#include "optimizer/KeepingRules.h"

#include "optimizer/ByteBlocks.h"
#include "optimizer/CodeEdges.h"
#include "optimizer/CommentRemoval.h"
#include "optimizer/InlineSpacing.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/LineShaping.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/OneLine.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/SpaceRuns.h"
#include "optimizer/TextRules.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace sveltra {
namespace {

// One pass over the text: each stretch of free text between regions is
// shaped line by line into the result, then its comments are removed and its
// lines joined in place at the result's end, before the next region is
// copied after it. A stretch after a region starts in the middle of that
// region's line; a stretch before one ends in the middle of a line.
class KeepingPass {
public:
    // As in the plain rules, the join is done at the split when it can be.
    // A region's line ends are written as CR LF, or as LF alone with
    // `regionLf` (when the result's CR LF pairs all become LF afterwards).
    KeepingPass(std::string_view bytes, ActionFlags flags, bool keepSpacing, bool regionLf = false,
                bool rawTextKept = false)
        : bytes_(bytes), flags_(flags), joinAtSplit_(ShapingFor(flags).join), keepSpacing_(keepSpacing),
          regionLf_(regionLf)
    {
        watch_.rawTextKept = rawTextKept;
    }

    // `regions` gives the regions in order (Next() returns a FoundRegion
    // or nothing at the end). With a `done` hand, the result up to the end
    // of a region goes to it whenever it holds `step` or more bytes (no later
    // step changes them), and the rest is written in the string it gives
    // back; what is returned is then only what follows the last bytes handed
    // over. Not for joined text.
    template <typename Regions>
    std::string Run(Regions& regions, const KeptDoneHand* done = nullptr, std::size_t step = 0)
    {
        // Room for the worst case (every byte a lone line end) so the text
        // never moves; pages that are never written are never touched.
        out_.reserve(2 * bytes_.size() + kSlack);
        std::size_t at = 0;
        bool midLine = false;
        while (const std::optional<FoundRegion> region = regions.Next()) {
            const std::size_t begin = region->span.begin;
            const std::size_t end = region->span.end;
            if (keepSpacing_) elementAfter_ = InlineGapCloser::ElementOf(RegionStart(begin, end));
            FreeStretch(at, begin, midLine, true);
            elementBefore_ = elementAfter_;
            CopyRegion(begin, end, region->rawText);
            // A region that ends the text (an opener never closed) takes
            // the text's last line end in; a pass over the result may not.
            if (end == bytes_.size()) regionEndsText_ = true;
            at = end;
            midLine = true;
            if (done != nullptr && written_ >= std::max<std::size_t>(step, 1)) {
                // A string given back keeps its size: its bytes are written
                // over, not cleared first.
                out_.resize(written_);
                out_ = (*done)(std::move(out_));
                out_.reserve(2 * (bytes_.size() - at) + kSlack);
                written_ = 0;
            }
        }
        elementAfter_ = {};
        FreeStretch(at, bytes_.size(), midLine, false);
        if (flags_.Return && written_ > 0) Append("\r\n");
        out_.resize(written_);
        return std::move(out_);
    }

    // With all five actions, a pass over the result changes nothing more
    // unless a removed comment left an open join (CommentRemoval.h) or the
    // spacing left a lone byte between tags (InlineSpacing.h): the lines were
    // trimmed, collapsed and joined, and emptied lines dropped.
    bool MayChangeMore() const
    {
        return !(flags_ == ActionFlags::all()) || watch_.open || gaps_.LeftLoneByte() || regionEndsText_;
    }

private:
    static constexpr std::size_t kSlack = 64;          // CopyCollapsingSpaces writes up to 16 past
    static constexpr std::size_t kSlice = 64 * 1024;   // growth step of the result

    void FreeStretch(std::size_t begin, std::size_t end, bool startsMidLine, bool endsInRegion)
    {
        const std::size_t outBegin = written_;
        std::size_t line = begin;
        for (bool first = true;; first = false) {
            const std::size_t lineEnd =
                static_cast<std::size_t>(FindLineEnd(bytes_.data() + line, bytes_.data() + end) - bytes_.data());
            const bool last = lineEnd == end;
            const bool afterRegion = first && startsMidLine;
            // Bytes after the last line end form a line; nothing after it does not.
            if (last && !endsInRegion && !afterRegion && lineEnd == line) break;
            ShapeLinePart(line, lineEnd, afterRegion, last && endsInRegion);
            if (last) break;
            line = static_cast<std::size_t>(AfterLineEnd(bytes_.data() + lineEnd, bytes_.data() + end) - bytes_.data());
        }
        FinishStretch(outBegin, startsMidLine);
    }

    // Trims, collapses or drops the line part [begin, end). A part that
    // touches a region is not at that side's line edge: it is not trimmed
    // there, and its line is never empty.
    void ShapeLinePart(std::size_t begin, std::size_t end, bool afterRegion, bool beforeRegion)
    {
        const char* from = bytes_.data() + begin;
        const char* to = bytes_.data() + end;
        const char* firstNonBlank = from;
        while (firstNonBlank < to && IsBlankByte(*firstNonBlank)) ++firstNonBlank;
        const bool blank = firstNonBlank == to;
        if (blank && flags_.Empty && !afterRegion && !beforeRegion) return;
        if (flags_.Probels) {
            if (!beforeRegion) {
                if (blank) to = from;
                else while (IsBlankByte(to[-1])) --to;
            }
            if (!afterRegion) from = std::min(firstNonBlank, to);
        }
        const auto length = static_cast<std::size_t>(to - from);
        char* d = Room(length + 16 + 2);
        std::size_t wrote = length;
        if (flags_.Probels2) {
            const auto readable = static_cast<std::size_t>(bytes_.data() + bytes_.size() - from);
            wrote = CopyCollapsingSpaces(from, length, readable, d);
        } else if (length > 0) {
            std::memcpy(d, from, length);
        }
        if (!beforeRegion) {
            if (joinAtSplit_) {
                d[wrote++] = ' ';
            } else {
                d[wrote++] = '\r';
                d[wrote++] = '\n';
            }
        }
        written_ += wrote;
    }

    // The steps that work on joined text, in place on the stretch's result.
    void FinishStretch(std::size_t outBegin, bool startsMidLine)
    {
        char* s = out_.data() + outBegin;
        std::size_t n = written_ - outBegin;
        if (flags_.Comments) {
            n = RemoveComments(s, n, EmptyRuleFor(flags_), startsMidLine, nullptr, &watch_);
        }
        if (flags_.Return) {
            if (!joinAtSplit_) n = LineEndsToSpacesIn(s, n);
            n = keepSpacing_ ? gaps_.Close(s, n, startsMidLine ? elementBefore_ : std::string_view(), elementAfter_)
                             : CloseTagGaps(s, n);
        }
        written_ = outBegin + n;
    }

    // Every CR LF of s[0, n) (all of them line ends here) becomes a space.
    static std::size_t LineEndsToSpacesIn(char* s, std::size_t n)
    {
        std::size_t write = 0;
        std::size_t read = 0;
#if SVELTRA_BYTE_BLOCKS
        // A block without a CR is stored whole: it lands at or before where it
        // was read, so it only covers bytes already loaded. Before a CR only
        // the bytes up to it move, leaving the rest of the block to be read.
        using namespace blocks;
        while (n - read >= 16) {
            const Block block = Load(s + read);
            const unsigned crs = Bits(Equal(block, Splat('\r')));
            if (crs == 0) {
                Store(s + write, block);
                read += 16;
                write += 16;
                continue;
            }
            const auto line = static_cast<std::size_t>(std::countr_zero(crs));
            if (write != read) std::memmove(s + write, s + read, line);
            write += line;
            s[write++] = ' ';
            read += line + 2;  // the CR and its LF
            if (read > n) return write;
        }
#endif
        for (; read < n; ++read) {
            if (s[read] == '\r') {
                s[write++] = ' ';
                ++read;  // its LF
            } else {
                s[write++] = s[read];
            }
        }
        return write;
    }

    // The region as it is, but each line end (as the split rule finds them)
    // as CR LF; a script's or style sheet's blank edges shaped by the actions.
    void CopyRegion(std::size_t begin, std::size_t end, std::optional<KeptRegion> rawText)
    {
        if (keepSpacing_) gaps_.SeeRegion(RegionStart(begin, end));
        const std::string_view element = bytes_.substr(begin, end - begin);
        const bool shapesLines = flags_.Probels || flags_.Empty || flags_.Return;
        const auto edges = rawText && shapesLines
                               ? CodeEdgesOf(element, rawText->begin - begin, rawText->end - begin)
                               : std::nullopt;
        if (!edges) {
            CopyWithLineEnds(begin, end);
            return;
        }
        CopyWithLineEnds(begin, begin + edges->innerBegin);
        ShapeEdge(element.substr(edges->innerBegin, edges->codeBegin - edges->innerBegin), edges->codeNeedsLineStart);
        CopyWithLineEnds(begin + edges->codeBegin, begin + edges->codeEnd);
        ShapeEdge(element.substr(edges->codeEnd, edges->innerEnd - edges->codeEnd), false);
        CopyWithLineEnds(begin + edges->innerEnd, end);
    }

    void ShapeEdge(std::string_view edge, bool keepOneLineEnd)
    {
        written_ += ShapeCodeEdge(edge, flags_, keepOneLineEnd, regionLf_ ? "\n" : "\r\n", Room(2 * edge.size()));
    }

    // Each line end (as the split rule finds them) as CR LF, or LF with
    // `regionLf_`.
    void CopyWithLineEnds(std::size_t begin, std::size_t end)
    {
        // Sixteen bytes are stored at a time, up to 15 of them past what is
        // written, and read while sixteen remain in the text.
        char* d = Room(2 * (end - begin) + 16);
        std::size_t wrote = 0;
        std::size_t i = begin;
        while (i < end) {
            std::size_t line = 0;  // bytes of [i, end) before the next line end
#if SVELTRA_BYTE_BLOCKS
            if (bytes_.size() - i >= 16) {
                using namespace blocks;
                const Block block = Load(bytes_.data() + i);
                Store(d + wrote, block);
                const unsigned ends = Bits(Or(Equal(block, Splat('\r')), Equal(block, Splat('\n'))));
                line = std::min<std::size_t>(ends == 0 ? 16 : std::countr_zero(ends), end - i);
                wrote += line;
                i += line;
                if (line == 16) continue;
            } else
#endif
            {
                line = static_cast<std::size_t>(FindLineEnd(bytes_.data() + i, bytes_.data() + end) - bytes_.data()) - i;
                std::memcpy(d + wrote, bytes_.data() + i, line);
                wrote += line;
                i += line;
            }
            if (i == end) break;
            if (bytes_[i] == '\r' && i + 1 < end && bytes_[i + 1] == '\n') ++i;
            ++i;
            if (!regionLf_) d[wrote++] = '\r';
            d[wrote++] = '\n';
        }
        written_ += wrote;
    }

    // Enough of a region to name its element.
    std::string_view RegionStart(std::size_t begin, std::size_t end) const
    {
        return bytes_.substr(begin, std::min<std::size_t>(end - begin, 256));
    }

    void Append(std::string_view text)
    {
        std::memcpy(Room(text.size()), text.data(), text.size());
        written_ += text.size();
    }

    // Room for `bytes` more bytes after the written ones. The string grows a
    // slice at a time, so only pages about to be written are touched.
    char* Room(std::size_t bytes)
    {
        if (out_.size() - written_ < bytes)
            out_.resize(std::max(std::min(out_.size() + kSlice, out_.capacity()), written_ + bytes));
        return out_.data() + written_;
    }

    std::string_view bytes_;
    ActionFlags flags_;
    bool joinAtSplit_;
    bool keepSpacing_;
    bool regionLf_;
    InlineGapCloser gaps_;
    // The kept elements around the stretch being worked on, with spacing.
    std::string_view elementBefore_, elementAfter_;
    std::string out_;
    std::size_t written_ = 0;
    RemovalWatch watch_;
    bool regionEndsText_ = false;
};

// The finder's regions one at a time, each with its raw text's span.
class FinderRegions {
public:
    FinderRegions(std::string_view bytes, KeepSet keep, const LinkedSheets* sheets) : finder_(bytes, keep, sheets) {}
    std::optional<FoundRegion> Next()
    {
        const std::optional<KeptRegion> region = finder_.Next();
        if (!region) return std::nullopt;
        return FoundRegion{*region, finder_.LastRawText()};
    }

private:
    KeptRegionFinder finder_;
};

} // namespace

std::string OptimizeBytesKeeping(std::string_view bytes, ActionFlags flags, KeepSet keep, const LinkedSheets* sheets)
{
    FinderRegions regions(bytes, keep, sheets);
    return KeepingPass(bytes, flags, keep.Has(KeptKind::Spacing)).Run(regions);
}

std::string OptimizeBytesKeepingFed(std::string_view bytes, ActionFlags flags, KeepSet keep, bool regionLf,
                                    KeptRegionFeed& regions, std::size_t step, const KeptDoneHand& done)
{
    if (flags.Return) throw std::invalid_argument("joined text is only done whole");
    return KeepingPass(bytes, flags, keep.Has(KeptKind::Spacing), regionLf).Run(regions, &done, step);
}

std::string OptimizeTextKeeping(std::string_view text, ActionFlags flags, KeepSet keep, LineEnds ends,
                                const LinkedSheets* sheets, bool* mayChangeMore)
{
    if (mayChangeMore != nullptr) *mayChangeMore = true;
    if (keep.Empty() && ends == LineEnds::Crlf) return OptimizeText(text, flags);
    return TranscodeAround(text, [&](std::string_view bytes) {
        if (keep.Empty() || ends == LineEnds::Crlf) {
            std::string result =
                keep.Empty() ? OptimizeBytes(bytes, flags) : OptimizeBytesKeeping(bytes, flags, keep, sheets);
            if (ends != LineEnds::Crlf) FitLineEnds(result, LineEndFactsOf(bytes, ends), flags.Return);
            return result;
        }
        // Where every CR LF of the result becomes LF, the regions' line ends
        // are written as LF at once: the result never ends in one (text
        // after the last region always ends it), and no CR stands before
        // one, so fitting the line ends gives the same bytes.
        const LineEndFacts facts = LineEndFactsOf(bytes, ends);
        const bool regionLf = facts.style == LineEndStyle::Lf;
        FinderRegions regions(bytes, keep, sheets);
        const bool rawTextKept =
            keep.Has(KeptKind::Script) && keep.Has(KeptKind::Style) && keep.Has(KeptKind::Textarea);
        KeepingPass pass(bytes, flags, keep.Has(KeptKind::Spacing), regionLf, rawTextKept);
        std::string result = pass.Run(regions);
        FitLineEnds(result, facts, flags.Return);
        if (mayChangeMore != nullptr && !FindMarkedLayout(text)) *mayChangeMore = pass.MayChangeMore();
        return result;
    });
}

} // namespace sveltra
