/*
 * Keeps the caret and the anchor as character offsets into the text held by lines_, and works out
 * where character and word steps lead without changing the text. In this file only moveTo and
 * selectAll change the caret or anchor; charStep and wordStep return a target, which the caller
 * then passes to moveTo. wordStep works within the pieces TextLines cuts a line into, so it never
 * looks past the piece around the caret.
 */
#include "platform/CaretModel.h"

#include <QFont>
#include <QTextLayout>

namespace sveltra {

QString CaretModel::selectedText() const
{
    // Start and length come from the ordered ends, so the result is the same whichever way the
    // selection was made; with no selection the length is 0 and the result is empty.
    return lines_.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void CaretModel::moveTo(qsizetype position, bool keepAnchor)
{
    // A position past either end is pulled in, e.g. 50 in a text of 10 characters becomes 10; the
    // kept x is left alone here, and callers forget it when they need to.
    position_ = std::clamp<qsizetype>(position, 0, lines_.size());
    if (!keepAnchor)
        anchor_ = position_;
}

void CaretModel::selectAll()
{
    // The anchor goes to the start and the caret to the end, so a later step that keeps the anchor
    // extends the selection from the end.
    anchor_ = 0;
    position_ = lines_.size();
    keptX_ = -1;
}

qsizetype CaretModel::charStep(bool forward, bool keepAnchor) const
{
    const QString& text = lines_.text();
    if (!forward) {
        if (!keepAnchor && hasSelection())
            return selectionStart();
        // Two code units before the caret that form a high and then a low surrogate are one
        // character: a caret at 5 after a pair at 3 and 4 goes to 3.
        if (position_ >= 2 && text.at(position_ - 1).isLowSurrogate() && text.at(position_ - 2).isHighSurrogate())
            return position_ - 2;
        return std::max<qsizetype>(0, position_ - 1);
    }
    if (!keepAnchor && hasSelection())
        return selectionEnd();
    // The bound check makes sure both units of a pair exist before they are read; a high surrogate
    // that ends the text is stepped over alone.
    if (position_ + 1 < text.size() && text.at(position_).isHighSurrogate() && text.at(position_ + 1).isLowSurrogate())
        return position_ + 2;
    return std::min(text.size(), position_ + 1);
}

qsizetype CaretModel::wordStep(bool forward, const QFont& font)
{
    const qsizetype line = lines_.lineOf(position_);
    // At a line's start or end the step crosses only the line break, one position, clamped to the
    // text.
    if (!forward && position_ == lines_.lineStart(line))
        return std::max<qsizetype>(0, position_ - 1);
    if (forward && position_ == lines_.lineEnd(line))
        return std::min(position_ + 1, lines_.size());
    TextLines::Piece piece = lines_.pieceOf(line, position_);
    // A caret at the start of a piece looks back into the piece before it, so that the search runs
    // over text that lies before the caret.
    if (!forward && position_ == piece.start)
        piece = lines_.pieceAt(line, piece.index - 1);
    // Word boundaries come from the text alone; nothing needs laying out.
    const QTextLayout words(lines_.text().mid(piece.start, piece.end - piece.start), font);
    // QTextLayout counts in int from the piece's own start, so the offset is made relative here
    // and piece.start is added back to the answer.
    const int at = int(position_ - piece.start);
    return piece.start + (forward ? words.nextCursorPosition(at, QTextLayout::SkipWords)
                                  : words.previousCursorPosition(at, QTextLayout::SkipWords));
}

std::pair<qsizetype, qsizetype> CaretModel::wordAround(qsizetype position) const
{
    const QString& text = lines_.text();
    // Letters, digits, combining marks and '_' make up a word; any other character ends it.
    const auto inWord = [](QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; };
    qsizetype from = position;
    qsizetype to = position;
    while (from > 0 && inWord(text.at(from - 1)))
        --from;
    while (to < text.size() && inWord(text.at(to)))
        ++to;
    // When no word surrounds the position, the single character after it is taken instead, e.g. a
    // space, except a line break; at the end of the text the range stays empty.
    if (from == to && to < text.size() && text.at(to) != u'\n')
        ++to;
    return {from, to};
}

} // namespace sveltra
