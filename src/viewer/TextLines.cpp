#include "viewer/TextLines.h"

#include "viewer/CharacterClasses.h"

#include <utility>

namespace sveltra {

namespace {

// How far back from the piece limit a cut looks for a space.
constexpr TextPosition kCutSearch = 256;

bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

bool EndsLine(char16_t c)
{
    return c <= u'\r' ? c == u'\n' || c == u'\r' : (c & 0xFFFE) == 0x2028;
}

// Where the piece that starts at `start` ends, in a line that ends at `end`.
// A cut goes after a space near the limit when there is one, where wrapping
// would mostly break anyway, and never inside a surrogate pair or before a mark.
TextPosition PieceEnd(const std::u16string& text, TextPosition start, TextPosition end)
{
    if (end - start <= TextLines::kPieceChars)
        return end;
    const TextPosition limit = start + TextLines::kPieceChars;
    for (TextPosition cut = limit; cut > limit - kCutSearch; --cut) {
        if (text[std::size_t(cut - 1)] == u' ')
            return cut;
    }
    TextPosition cut = limit;
    while (cut > limit - kCutSearch && (IsLowSurrogate(text[std::size_t(cut)]) || IsMark(text[std::size_t(cut)])))
        --cut;
    return cut;
}

} // namespace

void TextLines::setText(std::u16string text)
{
    text_ = std::move(text);
    std::vector<TextPosition>().swap(starts_);
    starts_.push_back(0);
    pieces_.clear();

    // One pass over the text: every line break becomes LF, in place, and the
    // start of the line after it is noted.
    TextPosition longestLength = 0;
    longestLine_ = 0;
    const TextPosition size = this->size();
    if (size > 0) {
        char16_t* chars = text_.data();
        TextPosition out = 0;
        for (TextPosition in = 0; in < size; ++in) {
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
            text_.resize(std::size_t(out));
    }
    starts_.shrink_to_fit();
}

void TextLines::cutIntoPieces(TextPosition start, TextPosition end, std::vector<TextPosition>& starts) const
{
    starts.push_back(start);
    for (TextPosition piece = PieceEnd(text_, start, end); piece < end; piece = PieceEnd(text_, piece, end))
        starts.push_back(piece);
}

void TextLines::keepPieces(TextPosition line, std::vector<TextPosition>&& starts)
{
    pieces_.try_emplace(line, std::move(starts));
}

const std::vector<TextPosition>* TextLines::piecesOf(TextPosition line)
{
    const TextPosition start = lineStart(line);
    const TextPosition end = lineEnd(line);
    if (end - start <= kPieceChars)
        return nullptr;
    const auto [it, added] = pieces_.try_emplace(line);
    if (added)
        cutIntoPieces(start, end, it->second);
    return &it->second;
}

TextPosition TextLines::pieceCount(TextPosition line)
{
    const std::vector<TextPosition>* starts = piecesOf(line);
    return starts ? TextPosition(starts->size()) : 1;
}

TextLines::Piece TextLines::pieceAt(TextPosition line, TextPosition index)
{
    const std::vector<TextPosition>* starts = piecesOf(line);
    if (!starts)
        return {lineStart(line), lineEnd(line), 0};
    const std::size_t i = std::size_t(index);
    return {(*starts)[i], i + 1 < starts->size() ? (*starts)[i + 1] : lineEnd(line), index};
}

TextLines::Piece TextLines::pieceOf(TextPosition line, TextPosition position)
{
    const std::vector<TextPosition>* starts = piecesOf(line);
    if (!starts)
        return pieceAt(line, 0);
    return pieceAt(line, std::upper_bound(starts->begin(), starts->end(), position) - starts->begin() - 1);
}

} // namespace sveltra
