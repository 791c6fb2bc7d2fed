// PlainTextView's painting: only the lines in the clip are laid out, each
// piece with its part of the selection and the caret.

#include "qt/PlainTextView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace sveltra {

// The top of the view is the scroll bar's value. Unwrapped, it is a line index and each line takes
// one row. Wrapped, it is a display row and pieces take as many rows as the wrap map gives.
void PlainTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect clip = event->rect();
    const int height = viewport()->height();
    const qsizetype top = verticalScrollBar()->value();

    if (!wrap_) {
        const qreal left = kMargin - horizontalScrollBar()->value();
        // A snapshot taken before the loop, so growth during this paint can be detected
        // afterwards.
        const qreal widest = widest_;
        qreal y = kMargin;
        for (qsizetype line = top; line < lineCount() && y < height; ++line, y += lineHeight_) {
            // Lines outside the clip are skipped, but y still advances by one line height.
            if (y + lineHeight_ <= clip.top() || y > clip.bottom())
                continue;
            const qsizetype count = lines_.pieceCount(line);
            for (qsizetype i = 0; i < count; ++i) {
                const qreal x = left + pieceX(line, i);
                // Pieces are in x order, so once one starts right of the clip, none of the rest
                // can show.
                if (x > clip.right())
                    break;
                // A piece whose successor already starts left of the clip lies wholly outside it.
                // The last piece has no successor and is always drawn.
                if (i + 1 < count && left + pieceX(line, i + 1) < clip.left())
                    continue;
                const qreal width = drawPiece(painter, lines_.pieceAt(line, i), line, QPointF(x, y), clip);
                // Only the last piece gives the line's full width. Example: last piece at offset
                // 300 with width 50 makes widest_ at least 350.
                if (i + 1 == count)
                    widest_ = std::max(widest_, x - left + width);
            }
        }
        // A line wider than known came into view: the scroll bar grows after
        // this paint, not in the middle of it.
        if (widest_ > widest)
            QMetaObject::invokeMethod(this, &PlainTextView::updateScrollBars, Qt::QueuedConnection);
        return;
    }

    // While rows are still being counted, row numbers are not available, so painting follows
    // keepAtTop_ instead.
    if (wrapMap_.counting()) {
        paintWhileCounting(painter, clip);
        return;
    }
    ensureRows();
    const WrapMap::Row first = rowAt(top);
    // The line holding the top row may begin above the view. Example: top 12 in a line whose first
    // row is 10 starts y two line heights above kMargin.
    qreal y = kMargin + qreal(wrapMap_.firstRow(first.line) - top) * lineHeight_;
    for (qsizetype line = first.line; line < lineCount() && y < height; ++line) {
        const qsizetype count = lines_.pieceCount(line);
        for (qsizetype i = 0; i < count && y < height; ++i) {
            // A single-piece line takes its row count from the line; pieces of a longer line each
            // take their own count.
            const qsizetype rows = count > 1 ? wrapMap_.rowsOfPiece(line, i) : wrapMap_.rowsOfLine(line);
            // Only pieces whose rows overlap the clip are drawn, but y advances past every piece.
            if (y + qreal(rows) * lineHeight_ > clip.top() && y <= clip.bottom())
                drawPiece(painter, lines_.pieceAt(line, i), line, QPointF(kMargin, y), clip);
            y += qreal(rows) * lineHeight_;
        }
    }
}

// Starts at kMargin with the line holding keepAtTop_, and stops at the bottom of the viewport.
void PlainTextView::paintWhileCounting(QPainter& painter, const QRect& clip)
{
    // Until the display lines are counted, the text is shown from the line
    // that is to stay at the top, each line laid out as it is drawn.
    const int height = viewport()->height();
    qreal y = kMargin;
    for (qsizetype line = lines_.lineOf(keepAtTop_); line < lineCount() && y < height; ++line) {
        const qsizetype count = lines_.pieceCount(line);
        for (qsizetype i = 0; i < count && y < height; ++i) {
            const Piece piece = lines_.pieceAt(line, i);
            drawPiece(painter, piece, line, QPointF(kMargin, y), clip);
            // An empty piece takes one row; any other piece takes the line count of its fresh
            // layout.
            y += qreal(piece.start == piece.end ? 1 : layOut(piece, false)->lineCount()) * lineHeight_;
        }
    }
}

// Returns the first layout line's advance, or 0 for an empty piece.
qreal PlainTextView::drawPiece(QPainter& painter, const Piece& piece, qsizetype line, QPointF origin, const QRect& clip)
{
    const qsizetype from = caret_.selectionStart();
    const qsizetype to = caret_.selectionEnd();
    const qsizetype position = caret_.position();
    // A piece is the last one when it ends where its line ends.
    const bool lastPiece = piece.end == lines_.lineEnd(line);
    // A caret at a piece's end belongs to the next piece, unless this piece ends the line.
    const bool caretHere = focused_ && caretShown_ && position >= piece.start &&
                           (position < piece.end || (position == piece.end && lastPiece));
    // A selected line break shows as a selected space after the line.
    const bool breakSelected = focused_ && lastPiece && from <= piece.end && piece.end < to;

    // An empty piece gets no layout: only the break highlight and a one-pixel caret are filled in.
    if (piece.start == piece.end) {
        if (breakSelected)
            painter.fillRect(QRectF(origin, QSizeF(metrics_.horizontalAdvance(u' '), lineHeight_)),
                             palette().highlight());
        if (caretHere)
            painter.fillRect(QRectF(origin, QSizeF(1, lineHeight_)), painter.pen().brush());
        return 0;
    }

    const auto layout = layOut(piece, true);
    QList<QTextLayout::FormatRange> selections;
    // The selection is clipped to the piece and shifted to the piece's offsets. Example: selection
    // 5..20 on piece 10..30 gives start 0, length 10.
    if (focused_ && std::max(from, piece.start) < std::min(to, piece.end)) {
        QTextLayout::FormatRange range;
        range.start = int(std::max(from, piece.start) - piece.start);
        range.length = int(std::min(to, piece.end) - piece.start) - range.start;
        range.format.setBackground(palette().highlight());
        range.format.setForeground(palette().highlightedText());
        selections.append(range);
    }
    layout->draw(&painter, origin, selections, clip);
    if (breakSelected) {
        // The break's highlight sits after the end of the last layout line, where the text of the
        // piece stops.
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        const qreal x = last.cursorToX(int(piece.end - piece.start));
        painter.fillRect(QRectF(origin + QPointF(x, last.y()), QSizeF(metrics_.horizontalAdvance(u' '), lineHeight_)),
                         palette().highlight());
    }
    if (caretHere)
        layout->drawCursor(&painter, origin, int(position - piece.start), 1);
    return layout->lineAt(0).horizontalAdvance();
}

} // namespace sveltra
