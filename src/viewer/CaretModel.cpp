/*
 * Works out caret and selection moves over a TextLines text; the selection is the span between
 * anchor and position. Character steps skip whole surrogate pairs. Word steps stay within one
 * piece of a line and ask TextMeasure where the boundary falls. A double click's word comes from
 * character classes alone.
 */
#include "viewer/CaretModel.h"

#include "viewer/CharacterClasses.h"
#include "viewer/TextMeasure.h"

namespace sveltra {

namespace {

// A UTF-16 unit from D800 to DBFF leads a surrogate pair; one from DC00 to DFFF trails it.
bool IsHighSurrogate(char16_t c) { return (c & 0xFC00) == 0xD800; }
bool IsLowSurrogate(char16_t c) { return (c & 0xFC00) == 0xDC00; }

} // namespace

std::u16string CaretModel::selectedText() const
{
    return std::u16string(lines_.span(selectionStart(), selectionEnd()));
}

void CaretModel::moveTo(TextPosition position, bool keepAnchor)
{
    // Keeps the caret in 0 to the text's length: moveTo(-3) gives 0.
    position_ = std::clamp<TextPosition>(position, 0, lines_.size());
    if (!keepAnchor)
        anchor_ = position_;
}

void CaretModel::selectAll()
{
    anchor_ = 0;
    position_ = lines_.size();
    keptX_ = -1;
}

TextPosition CaretModel::charStep(bool forward, bool keepAnchor) const
{
    const char16_t* text = lines_.chars();
    if (!forward) {
        if (!keepAnchor && hasSelection())
            return selectionStart();
        // A caret at 5 after a high unit at 3 and a low unit at 4 goes back to 3; a lone low
        // surrogate is stepped over as one unit.
        if (position_ >= 2 && IsLowSurrogate(text[position_ - 1]) && IsHighSurrogate(text[position_ - 2]))
            return position_ - 2;
        return std::max<TextPosition>(0, position_ - 1);
    }
    if (!keepAnchor && hasSelection())
        return selectionEnd();
    if (position_ + 1 < lines_.size() && IsHighSurrogate(text[position_]) && IsLowSurrogate(text[position_ + 1]))
        return position_ + 2;
    return std::min(lines_.size(), position_ + 1);
}

TextPosition CaretModel::wordStep(bool forward, TextMeasure& measure)
{
    const TextPosition line = lines_.lineOf(position_);
    // From a line's start, a backward step crosses the line break to the end of the line before.
    if (!forward && position_ == lines_.lineStart(line))
        return std::max<TextPosition>(0, position_ - 1);
    if (forward && position_ == lines_.lineEnd(line))
        return std::min(position_ + 1, lines_.size());
    TextLines::Piece piece = lines_.pieceOf(line, position_);
    // At a piece's start, the word before lies in the previous piece, so that piece is searched
    // instead.
    if (!forward && position_ == piece.start)
        piece = lines_.pieceAt(line, piece.index - 1);
    // Word boundaries come from the piece alone; nothing needs laying out.
    return piece.start + measure.WordStep(lines_.span(piece.start, piece.end), position_ - piece.start, forward);
}

std::pair<TextPosition, TextPosition> CaretModel::wordAround(TextPosition position) const
{
    const char16_t* text = lines_.chars();
    const auto inWord = [](char16_t c) { return IsLetterOrNumber(c) || IsMark(c) || c == u'_'; };
    TextPosition from = position;
    TextPosition to = position;
    while (from > 0 && inWord(text[from - 1]))
        --from;
    while (to < lines_.size() && inWord(text[to]))
        ++to;
    // Touching no word character, the range takes the next single character, but not a line break
    // or past the text's end, where it stays empty.
    if (from == to && to < lines_.size() && text[to] != u'\n')
        ++to;
    return {from, to};
}

} // namespace sveltra
