#include "platform/TextLines.h"

#include <utility>

namespace sveltra {

namespace {

// How far back from the piece limit a cut looks for a space.
constexpr qsizetype kCutSearch = 256;

bool EndsLine(char16_t c)
{
    return c <= u'\r' ? c == u'\n' || c == u'\r' : (c & 0xFFFE) == 0x2028;
}

// Where the piece that starts at `start` ends, in a line that ends at `end`.
// A cut goes after a space near the limit when there is one, where wrapping
// would mostly break anyway, and never inside a surrogate pair or before a mark.
qsizetype PieceEnd(const QString& text, qsizetype start, qsizetype end)
{
    if (end - start <= TextLines::kPieceChars)
        return end;
    const qsizetype limit = start + TextLines::kPieceChars;
    for (qsizetype cut = limit; cut > limit - kCutSearch; --cut) {
        if (text[cut - 1] == u' ')
            return cut;
    }
    qsizetype cut = limit;
    while (cut > limit - kCutSearch && (text[cut].isLowSurrogate() || text[cut].isMark()))
        --cut;
    return cut;
}

} // namespace

void TextLines::setText(QString text)
{
    text_ = std::move(text);
    std::vector<qsizetype>().swap(starts_);
    starts_.push_back(0);
    pieces_.clear();

    // One pass over the text: every line break becomes LF, in place, and the
    // start of the line after it is noted.
    qsizetype longestLength = 0;
    longestLine_ = 0;
    const qsizetype size = text_.size();
    if (size > 0) {
        char16_t* chars = reinterpret_cast<char16_t*>(text_.data());
        qsizetype out = 0;
        for (qsizetype in = 0; in < size; ++in) {
            const char16_t c = chars[in];
            if (!EndsLine(c)) [[likely]] {
                chars[out++] = c;
                continue;
            }
            if (c == u'\r' && in + 1 < size && chars[in + 1] == u'\n')
                ++in;
            if (out - starts_.back() > longestLength) {
                longestLength = out - starts_.back();
                longestLine_ = lineCount() - 1;
            }
            chars[out++] = u'\n';
            starts_.push_back(out);
        }
        if (out - starts_.back() > longestLength)
            longestLine_ = lineCount() - 1;
        if (out < size)
            text_.truncate(out);
    }
    starts_.shrink_to_fit();
}

void TextLines::cutIntoPieces(qsizetype start, qsizetype end, std::vector<qsizetype>& starts) const
{
    starts.push_back(start);
    for (qsizetype piece = PieceEnd(text_, start, end); piece < end; piece = PieceEnd(text_, piece, end))
        starts.push_back(piece);
}

void TextLines::keepPieces(qsizetype line, std::vector<qsizetype>&& starts)
{
    pieces_.try_emplace(line, std::move(starts));
}

const std::vector<qsizetype>* TextLines::piecesOf(qsizetype line)
{
    const qsizetype start = lineStart(line);
    const qsizetype end = lineEnd(line);
    if (end - start <= kPieceChars)
        return nullptr;
    const auto [it, added] = pieces_.try_emplace(line);
    if (added)
        cutIntoPieces(start, end, it->second);
    return &it->second;
}

qsizetype TextLines::pieceCount(qsizetype line)
{
    const std::vector<qsizetype>* starts = piecesOf(line);
    return starts ? qsizetype(starts->size()) : 1;
}

TextLines::Piece TextLines::pieceAt(qsizetype line, qsizetype index)
{
    const std::vector<qsizetype>* starts = piecesOf(line);
    if (!starts)
        return {lineStart(line), lineEnd(line), 0};
    const std::size_t i = std::size_t(index);
    return {(*starts)[i], i + 1 < starts->size() ? (*starts)[i + 1] : lineEnd(line), index};
}

TextLines::Piece TextLines::pieceOf(qsizetype line, qsizetype position)
{
    const std::vector<qsizetype>* starts = piecesOf(line);
    if (!starts)
        return pieceAt(line, 0);
    return pieceAt(line, std::upper_bound(starts->begin(), starts->end(), position) - starts->begin() - 1);
}

} // namespace sveltra
