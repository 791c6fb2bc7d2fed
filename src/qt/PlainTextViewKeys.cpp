// PlainTextView's keys: each standard key sequence is a move of the caret,
// with or without the selection following it.

#include "qt/PlainTextView.h"

#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

namespace sveltra {

// Select All is checked before the move table. Each other key is looked up in the table, and the
// first entry whose standard sequence matches decides the move.
void PlainTextView::keyPressEvent(QKeyEvent* event)
{
    // Checked first, so a Select All binding never reaches the table below.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Every caret move appears twice. The MoveAnchor entry lets the selection collapse to the
    // caret; the KeepAnchor twin keeps the anchor, so the selection follows the caret.
    static constexpr struct {
        QKeySequence::StandardKey key;
        Move move;
        MoveMode mode;
    } kMoves[] = {
        {QKeySequence::MoveToPreviousChar, Move::Left, MoveAnchor},
        {QKeySequence::MoveToNextChar, Move::Right, MoveAnchor},
        {QKeySequence::MoveToPreviousWord, Move::WordLeft, MoveAnchor},
        {QKeySequence::MoveToNextWord, Move::WordRight, MoveAnchor},
        {QKeySequence::MoveToPreviousLine, Move::Up, MoveAnchor},
        {QKeySequence::MoveToNextLine, Move::Down, MoveAnchor},
        {QKeySequence::MoveToPreviousPage, Move::PageUp, MoveAnchor},
        {QKeySequence::MoveToNextPage, Move::PageDown, MoveAnchor},
        {QKeySequence::MoveToStartOfLine, Move::RowStart, MoveAnchor},
        {QKeySequence::MoveToEndOfLine, Move::RowEnd, MoveAnchor},
        {QKeySequence::MoveToStartOfDocument, Move::Start, MoveAnchor},
        {QKeySequence::MoveToEndOfDocument, Move::End, MoveAnchor},
        {QKeySequence::SelectPreviousChar, Move::Left, KeepAnchor},
        {QKeySequence::SelectNextChar, Move::Right, KeepAnchor},
        {QKeySequence::SelectPreviousWord, Move::WordLeft, KeepAnchor},
        {QKeySequence::SelectNextWord, Move::WordRight, KeepAnchor},
        {QKeySequence::SelectPreviousLine, Move::Up, KeepAnchor},
        {QKeySequence::SelectNextLine, Move::Down, KeepAnchor},
        {QKeySequence::SelectPreviousPage, Move::PageUp, KeepAnchor},
        {QKeySequence::SelectNextPage, Move::PageDown, KeepAnchor},
        {QKeySequence::SelectStartOfLine, Move::RowStart, KeepAnchor},
        {QKeySequence::SelectEndOfLine, Move::RowEnd, KeepAnchor},
        {QKeySequence::SelectStartOfDocument, Move::Start, KeepAnchor},
        {QKeySequence::SelectEndOfDocument, Move::End, KeepAnchor},
    };
    for (const auto& entry : kMoves) {
        if (!event->matches(entry.key))
            continue;
        // Up, Down, PageUp and PageDown keep the remembered x. Moving up through a short row and
        // on to a longer one therefore lands near the starting column again.
        const bool vertical = entry.move == Move::Up || entry.move == Move::Down || entry.move == Move::PageUp ||
                              entry.move == Move::PageDown;
        // Any other move drops the remembered x, so the next vertical move measures the caret
        // anew.
        if (!vertical)
            caret_.forgetX();
        // The target is computed first and then handed to moveCaret with the same mode.
        moveCaret(moved(entry.move, entry.mode), entry.mode);
        return;
    }
    // Keys matching no entry are ignored, so Qt passes them on to the parent widget.
    event->ignore();
}

// Returns the target position without moving the caret. The page moves also scroll the view as a
// side effect.
qsizetype PlainTextView::moved(Move move, MoveMode mode)
{
    const qsizetype size = lines_.size();
    const qsizetype position = caret_.position();
    switch (move) {
    case Move::Left:
        // Only the character steps are told whether the selection is kept; word steps use the wrap
        // map's measure instead.
        return caret_.charStep(false, mode == KeepAnchor);
    case Move::Right:
        return caret_.charStep(true, mode == KeepAnchor);
    case Move::WordLeft:
        return caret_.wordStep(false, wrapMap_.measure());
    case Move::WordRight:
        return caret_.wordStep(true, wrapMap_.measure());
    case Move::Up:
    case Move::Down:
    case Move::PageUp:
    case Move::PageDown: {
        const bool up = move == Move::Up || move == Move::PageUp;
        const bool page = move == Move::PageUp || move == Move::PageDown;
        // A negative value means no x is kept. The first vertical move stores the caret's x, and
        // later vertical moves reuse it.
        if (caret_.keptX() < 0)
            caret_.keepX(caretX(position));
        // Example: with 30 visible rows, PageUp from row 100 aims at row 70.
        const qsizetype step = page ? visibleRows() : 1;
        const qsizetype row = rowOf(position) + (up ? -step : step);
        if (page) {
            QScrollBar* bar = verticalScrollBar();
            // Scrolls by the same step, clamped to the bar's range. Example: value 5, PageUp by 30
            // gives clamp(-25, 0, max) = 0.
            bar->setValue(int(std::clamp<qsizetype>(bar->value() + (up ? -step : step), 0, bar->maximum())));
        }
        // Above the first row, a line move goes to position 0, while a page move stays at the kept
        // x on row 0.
        if (row < 0)
            return page ? positionAt(0, caret_.keptX()) : 0;
        // Below the last row, a line move goes to the end of the text, while a page move stays at
        // the kept x on the last row.
        if (row >= rowCount())
            return page ? positionAt(rowCount() - 1, caret_.keptX()) : size;
        return positionAt(row, caret_.keptX());
    }
    case Move::RowStart:
        return rowStartPosition(rowOf(position));
    case Move::RowEnd:
        return rowEndPosition(rowOf(position));
    case Move::Start:
        return 0;
    case Move::End:
        return size;
    }
    // Reached only for a value outside the enumerators handled above.
    return position;
}

} // namespace sveltra
