#include "win32/TextViewLayout.h"

#include "platform/LineBreakRules.h"

#include <algorithm>
#include <utility>

namespace sveltra::win32 {

namespace {

// How far back from the piece limit a cut looks for a space.
constexpr std::size_t kCutSearch = 256;

bool EndsLine(char16_t c) { return c == u'\n' || c == u'\r'; }

bool IsSurrogateTrail(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Ideographs and the like break anywhere; a text with any of them (or any
// other character the shared rules do not know) breaks after spaces and
// around these.
bool BreaksAround(char16_t c) { return c >= 0x2E80 && (c < 0xD800 || c >= 0xF900) && c < 0xFF61; }

// Where the piece that starts at `start` ends, in a line that ends at `end`:
// after a space near the limit when there is one, where wrapping would mostly
// break anyway, and never inside a surrogate pair.
std::size_t PieceEnd(const std::u16string& text, std::size_t start, std::size_t end)
{
    if (end - start <= TextViewLayout::kPieceChars)
        return end;
    const std::size_t limit = start + TextViewLayout::kPieceChars;
    for (std::size_t cut = limit; cut > limit - kCutSearch; --cut) {
        if (text[cut - 1] == u' ')
            return cut;
    }
    return IsSurrogateTrail(text[limit]) ? limit - 1 : limit;
}

} // namespace

void TextViewLayout::SetAdvances(const std::vector<int>* advances, int tabStop)
{
    advances_ = advances;
    tabStop_ = std::max(1, tabStop);
    // Widths change with the font: measure the lines again.
    SetText(std::move(text_));
}

void TextViewLayout::SetText(std::u16string text)
{
    text_ = std::move(text);
    starts_.assign(1, 0);
    widths_.clear();
    pieces_.clear();
    widest_ = 0;

    // One pass: every line break becomes LF, in place, each line's start is
    // noted and its width summed.
    const std::size_t size = text_.size();
    char16_t* chars = text_.data();
    std::size_t out = 0;
    std::int64_t x = 0;
    const bool measured = advances_ != nullptr;
    for (std::size_t in = 0; in < size; ++in) {
        const char16_t c = chars[in];
        if (!EndsLine(c)) [[likely]] {
            chars[out++] = c;
            if (measured)
                x = c == u'\t' ? (x / tabStop_ + 1) * tabStop_ : x + Advance(c);
            continue;
        }
        if (c == u'\r' && in + 1 < size && chars[in + 1] == u'\n')
            ++in;
        chars[out++] = u'\n';
        starts_.push_back(out);
        widths_.push_back(x);
        widest_ = std::max(widest_, x);
        x = 0;
    }
    widths_.push_back(x);
    widest_ = std::max(widest_, x);
    text_.resize(out);
    text_.shrink_to_fit();
    starts_.shrink_to_fit();
    ForgetRows();
}

std::size_t TextViewLayout::LineOf(std::size_t position) const
{
    return std::size_t(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) - 1;
}

std::int64_t TextViewLayout::Extend(std::int64_t x, std::size_t start, std::size_t end) const
{
    const char16_t* chars = text_.data();
    for (std::size_t i = start; i < end; ++i)
        x = chars[i] == u'\t' ? (x / tabStop_ + 1) * tabStop_ : x + Advance(chars[i]);
    return x;
}

std::size_t TextViewLayout::PositionAt(std::int64_t x, std::size_t start, std::size_t end,
                                       std::int64_t target) const
{
    const char16_t* chars = text_.data();
    for (std::size_t i = start; i < end; ++i) {
        const std::int64_t next = chars[i] == u'\t' ? (x / tabStop_ + 1) * tabStop_ : x + Advance(chars[i]);
        if (target < (x + next + 1) / 2)
            return i;
        x = next;
    }
    return end;
}

const TextViewLayout::Pieces& TextViewLayout::PiecesOf(std::size_t line)
{
    const auto [it, added] = pieces_.try_emplace(line);
    if (added) {
        const std::size_t end = LineEnd(line);
        std::int64_t x = 0;
        for (std::size_t start = LineStart(line); start < end || it->second.starts.empty();) {
            it->second.starts.push_back(start);
            it->second.xs.push_back(x);
            const std::size_t pieceEnd = PieceEnd(text_, start, end);
            x = Extend(x, start, pieceEnd);
            start = pieceEnd;
        }
    }
    return it->second;
}

std::int64_t TextViewLayout::XInLine(std::size_t line, std::size_t position)
{
    const std::size_t start = LineStart(line);
    if (LineEnd(line) - start <= kPieceChars)
        return Extend(0, start, position);
    const Pieces& pieces = PiecesOf(line);
    const std::size_t k =
        std::size_t(std::upper_bound(pieces.starts.begin(), pieces.starts.end(), position) - pieces.starts.begin()) -
        1;
    return Extend(pieces.xs[k], pieces.starts[k], position);
}

std::size_t TextViewLayout::PositionInLine(std::size_t line, std::int64_t x)
{
    const std::size_t start = LineStart(line);
    const std::size_t end = LineEnd(line);
    if (end - start <= kPieceChars)
        return PositionAt(0, start, end, x);
    const Pieces& pieces = PiecesOf(line);
    const std::size_t k =
        std::size_t(std::upper_bound(pieces.xs.begin(), pieces.xs.end(), x) - pieces.xs.begin()) - 1;
    const std::size_t pieceEnd = k + 1 < pieces.starts.size() ? pieces.starts[k + 1] : end;
    return PositionAt(pieces.xs[k], pieces.starts[k], pieceEnd, x);
}

void TextViewLayout::ForgetRows()
{
    firstRows_.assign(1, 0);
    rowStarts_.clear();
    if (wrapWidth_ < 0) {
        // Without wrapping every line is one display line: counted at once.
        firstRows_.resize(starts_.size() + 1);
        for (std::size_t line = 0; line <= starts_.size(); ++line)
            firstRows_[line] = line;
    }
}

void TextViewLayout::SetWrapWidth(std::int64_t width)
{
    if (width == wrapWidth_)
        return;
    wrapWidth_ = width;
    ForgetRows();
}

bool TextViewLayout::CountUntil(std::chrono::steady_clock::time_point deadline)
{
    constexpr std::size_t kLinesPerClockLook = 256;
    while (!Counted()) {
        const std::size_t line = firstRows_.size() - 1;
        firstRows_.push_back(firstRows_.back() + RowsOf(line));
        if ((line % kLinesPerClockLook == 0 || LineEnd(line) - LineStart(line) > kPieceChars) &&
            std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return Counted();
}

std::size_t TextViewLayout::LineOfRow(std::size_t row) const
{
    const std::size_t line =
        std::size_t(std::upper_bound(firstRows_.begin(), firstRows_.end(), row) - firstRows_.begin()) - 1;
    return std::min(line, firstRows_.size() - 2);
}

std::size_t TextViewLayout::RowsOf(std::size_t line)
{
    if (line + 1 < firstRows_.size())
        return firstRows_[line + 1] - firstRows_[line];
    if (wrapWidth_ < 0 || widths_[line] <= wrapWidth_)
        return 1;
    return RowStarts(line).size();
}

const std::vector<std::size_t>& TextViewLayout::RowStarts(std::size_t line)
{
    const auto [it, added] = rowStarts_.try_emplace(line);
    if (added) {
        const std::size_t end = LineEnd(line);
        if (end - LineStart(line) <= kPieceChars) {
            BreakStretch(LineStart(line), end, it->second);
        } else {
            const Pieces& pieces = PiecesOf(line);
            for (std::size_t k = 0; k < pieces.starts.size(); ++k)
                BreakStretch(pieces.starts[k], k + 1 < pieces.starts.size() ? pieces.starts[k + 1] : end, it->second);
        }
    }
    return it->second;
}

void TextViewLayout::BreakStretch(std::size_t start, std::size_t end, std::vector<std::size_t>& rows)
{
    rows.push_back(start);
    const char16_t* chars = text_.data();
    const std::size_t size = end - start;
    // Where a display line may start, relative to `start`: the shared rules
    // where they know every character, else after spaces and around ideographs.
    if (!FindBreakOpportunities(chars + start, size, breaks_, runs_)) {
        breaks_.clear();
        for (std::size_t i = 1; i < size; ++i) {
            const char16_t before = chars[start + i - 1];
            const char16_t c = chars[start + i];
            if ((before == u' ' && c != u' ') || ((BreaksAround(before) || BreaksAround(c)) && c != u' '))
                breaks_.push_back(std::uint32_t(i));
        }
    }

    // Greedy: each display line takes what fits; spaces hang past the edge
    // and never start a line; a word wider than the line breaks anywhere.
    std::size_t rowStart = start;
    std::size_t nextBreak = 0; // the first opportunity not yet passed
    std::size_t lastBreak = 0; // the last passed opportunity after rowStart, or 0
    std::int64_t x = 0;
    for (std::size_t i = start; i < end;) {
        while (nextBreak < breaks_.size() && start + breaks_[nextBreak] <= i) {
            lastBreak = start + breaks_[nextBreak];
            ++nextBreak;
        }
        const char16_t c = chars[i];
        if (c == u' ') {
            x += Advance(c);
            ++i;
            continue;
        }
        const std::int64_t next = c == u'\t' ? (x / tabStop_ + 1) * tabStop_ : x + Advance(c);
        if (next > wrapWidth_ && i > rowStart) {
            std::size_t cut = lastBreak > rowStart ? lastBreak : i;
            if (IsSurrogateTrail(chars[cut]) && cut - 1 > rowStart)
                --cut;
            rows.push_back(cut);
            rowStart = cut;
            x = Extend(0, rowStart, i);
            continue;
        }
        x = next;
        ++i;
    }
}

TextViewLayout::Row TextViewLayout::RowAt(std::size_t line, std::size_t sub)
{
    if (RowsOf(line) == 1)
        return {line, 0, LineStart(line), LineEnd(line)};
    const std::vector<std::size_t>& starts = RowStarts(line);
    sub = std::min(sub, starts.size() - 1);
    return {line, sub, starts[sub], sub + 1 < starts.size() ? starts[sub + 1] : LineEnd(line)};
}

TextViewLayout::Row TextViewLayout::RowOf(std::size_t position)
{
    const std::size_t line = LineOf(position);
    if (RowsOf(line) == 1)
        return RowAt(line, 0);
    const std::vector<std::size_t>& starts = RowStarts(line);
    return RowAt(line, std::size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1);
}

} // namespace sveltra::win32
