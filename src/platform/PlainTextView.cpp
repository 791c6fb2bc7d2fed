/*
 * Shows plain text in a scroll area, drawing each piece of a line with its own QTextLayout, with
 * or without word wrap, and moves a CaretModel through it by keys and mouse. Without wrap a
 * display row is one text line and the pieces sit side by side, at x offsets cached in pieceX_.
 * With wrap the rows come from wrapMap_, which counts them for a single width in slices of time
 * driven by countTimer_; until a count is done the view paints from the position in keepAtTop_.
 * Without wrap, a count for the current width is made ahead, so that switching wrap on can take it
 * over.
 */
#include "PlainTextView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <utility>

namespace sveltra {

namespace {

// The line width of a layout that does not wrap: wider than any piece.
constexpr qreal kUnbounded = 4e6;

// How long a slice of counting display lines may hold the window: the first
// slice runs at once, so that a text of ordinary size is counted before the
// command that needs the count returns; the others between events.
constexpr std::chrono::milliseconds kFirstSlice{40};
constexpr std::chrono::milliseconds kSlice{12};

} // namespace

// metrics_ starts from the default font and is rebuilt by fontChanged once the view's own font is
// set.
PlainTextView::PlainTextView(QWidget* parent) : QAbstractScrollArea(parent), metrics_(font())
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Glyphs stand at their own advances, neither kerned nor shaped where
    // the script does not need it, so that a line's width is the sum of its
    // characters' and our own line breaker can tell where the layout breaks.
    // Family and size still come from the window.
    QFont own;
    own.setKerning(false);
    own.setStyleStrategy(QFont::PreferNoShaping);
    setFont(own);
    // Called directly so that the line height, the wrap map's font and widest_ are set up before
    // any layout or paint uses them.
    fontChanged();
}

// The count and its timer are stopped before the members they use are destroyed.
PlainTextView::~PlainTextView() { stopCounting(); }

void PlainTextView::setPlainText(QString text)
{
    // Workers read the text and its index until they are joined.
    stopCounting();
    lines_.setText(std::move(text));
    // Cached piece offsets and any rows counted for the old text no longer apply; widest_ starts
    // as an estimate from the longest line and grows when painting or caret moves find a wider
    // line.
    wrapMap_.forgetText();
    pieceX_.clear();
    widest_ = wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine()));
    caret_.moveTo(0, false);
    caret_.forgetX();
    horizontalScrollBar()->setValue(0);
    // Without wrap this also starts a count in the background, ready for when wrap is switched on.
    relayout(0);
    countAhead();
}

void PlainTextView::clear() { setPlainText(QString()); }

QStringView PlainTextView::lineText(qsizetype line) const { return lines_.lineText(line); }

void PlainTextView::setWordWrap(bool on)
{
    if (on == wrap_)
        return;
    // The top is kept as a text position, read before wrap_ changes, because topLine reads the
    // scroll bar value as a line or as a row depending on wrap_.
    const qsizetype top = lines_.lineStart(topLine());
    wrap_ = on;
    horizontalScrollBar()->setValue(0);
    // The count made ahead can only be reused when it is for the width the wrapped view will have.
    if (on && wrapMap_.counting() && wrapMap_.countingWidth() == wrapWidth()) {
        // The count made ahead goes on, now for the view.
        countingAhead_ = false;
        keepAtTop_ = top;
        // countUntil returns true when the count ends within the slice; otherwise the timer
        // started by countAhead carries on, and the paint goes by keepAtTop_.
        if (wrapMap_.countUntil(std::chrono::steady_clock::now() + kFirstSlice))
            countingDone();
        else
            viewport()->update();
        return;
    }
    // In every other case the old count is dropped and relayout starts again from the kept top.
    stopCounting();
    relayout(top);
    if (!on)
        countAhead();
}

qsizetype PlainTextView::displayLineCount() { return rowCount(); }

// With wrap, the count is known only once none is running and the finished one is for the current
// width.
bool PlainTextView::displayLinesKnown() const { return !wrap_ || (!wrapMap_.counting() && rowsValid()); }

void PlainTextView::setCursorPosition(qsizetype position, MoveMode mode)
{
    caret_.forgetX();
    // The kept x is forgotten because this is not a step up or down, and a position outside the
    // text is pulled in before the caret moves.
    moveCaret(std::clamp<qsizetype>(position, 0, lines_.size()), mode);
}

void PlainTextView::selectAll()
{
    caret_.selectAll();
    viewport()->update();
}

QString PlainTextView::selectedText() const { return caret_.selectedText(); }

// ---- Pieces and layout ----

qreal PlainTextView::pieceX(qsizetype line, qsizetype index)
{
    // Piece 0 always starts at 0 and needs no cache entry.
    if (index == 0)
        return 0;
    // The offsets of a line are filled in lazily up to `index`, each one adding the advance of the
    // piece before it: with advances 30 and 20 the list becomes 0, 30, 50, and pieceX(line, 2) is
    // 50.
    std::vector<qreal>& x = pieceX_[line];
    if (x.empty())
        x.push_back(0);
    while (qsizetype(x.size()) <= index) {
        const qsizetype last = qsizetype(x.size()) - 1;
        const auto layout = layOut(lines_.pieceAt(line, last), false);
        x.push_back(x.back() + layout->lineAt(0).horizontalAdvance());
    }
    return x[std::size_t(index)];
}

std::unique_ptr<QTextLayout> PlainTextView::layOut(const Piece& piece, bool forDrawing) const
{
    // Each piece is laid out on its own, in the view's font, so the cost of a layout depends on
    // the piece and not on the whole line.
    auto layout = std::make_unique<QTextLayout>(lines_.text().mid(piece.start, piece.end - piece.start), font());
    QTextOption option;
    if (wrap_) {
        // With wrap, lines break at word boundaries, or anywhere within a word that is wider than
        // the row.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    } else {
        option.setWrapMode(QTextOption::NoWrap);
        // Trailing spaces are counted in the advance, so that summing the pieces' advances gives
        // where the next piece starts.
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    layout->setTextOption(option);
    // The layout cache is kept only for layouts that are drawn; those used for measuring are
    // thrown away at once.
    layout->setCacheEnabled(forDrawing);
    const qreal width = wrap_ ? wrapWidth() : kUnbounded;
    layout->beginLayout();
    // Each layout line is placed one lineHeight_ below the one before; the loop ends when
    // createLine has no more text to place.
    for (qreal y = 0;; y += lineHeight_) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
    }
    layout->endLayout();
    return layout;
}

// At least 1 pixel, so that a viewport narrower than its margins still gives a usable width.
qreal PlainTextView::wrapWidth() const { return std::max<qreal>(1, viewport()->width() - 2 * kMargin); }

// ---- Display lines ----

qsizetype PlainTextView::rowCount()
{
    if (!wrap_)
        return lineCount();
    // With wrap this counts to the end at once when the count is not done, so it can hold the
    // window on a long text.
    ensureRows();
    return wrapMap_.rowCount();
}

qsizetype PlainTextView::visibleRows() const
{
    // For example, 200 pixels below the margin at 20 pixels a line give 10 rows; a viewport
    // shorter than one line still gives 1.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

qsizetype PlainTextView::topLine() const
{
    const qsizetype top = verticalScrollBar()->value();
    // Without wrap the scroll value is a line, held to the last line.
    if (!wrap_)
        return std::min(top, lineCount() - 1);
    if (wrapMap_.counting())
        return lines_.lineOf(keepAtTop_);
    if (!wrapMap_.complete())
        return 0;
    return wrapMap_.lineOfRow(top);
}

// Rows are valid only when they were counted for the width the text has now.
bool PlainTextView::rowsValid() const { return wrapMap_.countedFor(wrapWidth()); }

void PlainTextView::ensureRows()
{
    if (!wrap_ || rowsValid())
        return;
    // A running count for the right width is finished as it is; otherwise a new count starts,
    // keeping the running count's top or the current top line.
    if (!wrapMap_.counting() || wrapMap_.countingWidth() != wrapWidth())
        startCounting(wrapMap_.counting() ? keepAtTop_ : lines_.lineStart(topLine()));
    // No deadline, so this counts to the end before returning.
    wrapMap_.countUntil(std::chrono::steady_clock::time_point::max());
    finishCounting();
}

void PlainTextView::countAhead()
{
    // Only unwrapped, non-empty text is counted ahead, and only when no count is running and the
    // rows are not already valid.
    if (wrap_ || wrapMap_.counting() || rowsValid() || lines_.text().isEmpty())
        return;
    startCounting(0);
    countingAhead_ = true;
    // A zero interval runs a slice whenever the event loop is idle.
    countTimer_.start(0, this);
}

void PlainTextView::startCounting(qsizetype keepAtTop)
{
    stopCounting();
    wrapMap_.startCounting(wrapWidth());
    keepAtTop_ = keepAtTop;
    // Cleared here; countAhead sets it again after this call.
    countingAhead_ = false;
}

void PlainTextView::finishCounting()
{
    // The kept top and the ahead flag are copied before stopCounting, which starts any cleanup of
    // the count.
    const qsizetype keepAtTop = keepAtTop_;
    const bool ahead = countingAhead_;
    wrapMap_.finishCounting();
    stopCounting();
    // A count made ahead is not shown, so it leaves the scroll bars and the view alone.
    if (ahead)
        return;
    updateScrollBars();
    // The row of the kept position goes to the top; scroll bars take int, so the row is capped at
    // INT_MAX.
    verticalScrollBar()->setValue(int(std::min<qsizetype>(rowOf(keepAtTop), INT_MAX)));
    viewport()->update();
}

void PlainTextView::countingDone()
{
    const bool ahead = countingAhead_;
    finishCounting();
    if (ahead)
        return;
    // The count may bring up the vertical scroll bar, which narrows the text
    // and starts a count for the new width; only a count for the width the
    // text ends up at is announced.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Only a count that is finished and still matches the width is announced.
    if (!wrapMap_.counting() && rowsValid())
        emit displayLinesCounted();
}

void PlainTextView::stopCounting()
{
    // Both are stopped: the map's count and the timer that feeds it slices.
    wrapMap_.stopCounting();
    countTimer_.stop();
}

WrapMap::Row PlainTextView::rowAt(qsizetype row)
{
    ensureRows();
    return wrapMap_.rowAt(row);
}

qsizetype PlainTextView::rowOf(qsizetype position)
{
    // Without wrap the row is the line itself.
    const qsizetype line = lines_.lineOf(position);
    if (!wrap_)
        return line;
    ensureRows();
    // The row is the line's first row plus the rows of the pieces before this one plus the layout
    // line within the piece: a line starting at row 10, 3 rows before the piece and the position
    // on its second layout line give 14.
    const qsizetype row = wrapMap_.firstRow(line);
    if (wrapMap_.rowsOfLine(line) == 1 || position == lines_.lineStart(line))
        return row;
    const Piece piece = lines_.pieceOf(line, position);
    const auto layout = layOut(piece, false);
    return row + wrapMap_.rowsBeforePiece(line, piece.index) +
           std::max(0, layout->lineForTextPosition(int(position - piece.start)).lineNumber());
}

qsizetype PlainTextView::positionAt(qsizetype row, qreal x)
{
    if (wrap_) {
        const WrapMap::Row at = rowAt(row);
        // An empty row, such as an empty line, has only one position.
        if (at.piece.start == at.piece.end)
            return at.piece.start;
        // Right to left, the layout may answer with a place on the row
        // before; and the end of a row that wraps shows on the next row.
        const auto layout = layOut(at.piece, false);
        const QTextLine line = layout->lineAt(at.lineInPiece);
        const qsizetype first = at.piece.start + line.textStart();
        qsizetype last = first + line.textLength();
        // On a row that wraps, the last position is pulled back one, or the caret would show at
        // the start of the next row.
        if (last < lines_.lineEnd(at.line) && last > first)
            --last;
        qsizetype position = std::clamp<qsizetype>(at.piece.start + line.xToCursor(x), first, last);
        // A position between the two halves of a surrogate pair is moved to the pair's start.
        if (position > first && lines_.text().at(position).isLowSurrogate())
            --position;
        return position;
    }
    const qsizetype line = std::clamp<qsizetype>(row, 0, lineCount() - 1);
    const qsizetype count = lines_.pieceCount(line);
    qsizetype index = 0;
    // Without wrap the piece is the last one whose start lies at or left of x, found by walking
    // the cached offsets.
    while (index + 1 < count && pieceX(line, index + 1) <= x)
        ++index;
    const Piece piece = lines_.pieceAt(line, index);
    if (piece.start == piece.end)
        return piece.start;
    return piece.start + layOut(piece, false)->lineAt(0).xToCursor(x - pieceX(line, index));
}

qsizetype PlainTextView::positionAtPoint(QPoint point)
{
    // floor, not truncation, so a point above the top margin gives a negative row, which the clamp
    // turns into the top row.
    const qsizetype below = qsizetype(std::floor(qreal(point.y() - kMargin) / lineHeight_));
    const qsizetype row = std::clamp<qsizetype>(verticalScrollBar()->value() + below, 0, rowCount() - 1);
    return positionAt(row, point.x() - kMargin + horizontalScrollBar()->value());
}

qreal PlainTextView::caretX(qsizetype position)
{
    const qsizetype line = lines_.lineOf(position);
    const Piece piece = lines_.pieceOf(line, position);
    if (piece.start == piece.end)
        return 0;
    const auto layout = layOut(piece, false);
    const int at = int(position - piece.start);
    // With wrap each piece starts at x 0 of its own rows, so only the x within the layout line
    // counts; without wrap the piece's offset in the line is added.
    return (wrap_ ? 0 : pieceX(line, piece.index)) + layout->lineForTextPosition(at).cursorToX(at);
}

qsizetype PlainTextView::rowStartPosition(qsizetype row)
{
    if (!wrap_)
        return lines_.lineStart(row);
    const WrapMap::Row at = rowAt(row);
    // The first layout line of a piece starts at the piece's start, so that row needs no layout.
    if (at.lineInPiece == 0)
        return at.piece.start;
    return at.piece.start + layOut(at.piece, false)->lineAt(at.lineInPiece).textStart();
}

qsizetype PlainTextView::rowEndPosition(qsizetype row)
{
    if (!wrap_)
        return lines_.lineEnd(row);
    const WrapMap::Row at = rowAt(row);
    if (at.piece.start == at.piece.end)
        return at.piece.start;
    const auto layout = layOut(at.piece, false);
    const QTextLine line = layout->lineAt(at.lineInPiece);
    const qsizetype end = at.piece.start + line.textStart() + line.textLength();
    // The end of a row that wraps is where the next row starts, and a caret
    // there shows on that row: stop before the character that ends this one.
    return end < lines_.lineEnd(at.line) ? end - 1 : end;
}

qsizetype PlainTextView::moved(Move move, MoveMode mode)
{
    const qsizetype size = lines_.size();
    const qsizetype position = caret_.position();
    switch (move) {
    case Move::Left:
        return caret_.charStep(false, mode == KeepAnchor);
    case Move::Right:
        return caret_.charStep(true, mode == KeepAnchor);
    case Move::WordLeft:
        return caret_.wordStep(false, font());
    case Move::WordRight:
        return caret_.wordStep(true, font());
    case Move::Up:
    case Move::Down:
    case Move::PageUp:
    case Move::PageDown: {
        const bool up = move == Move::Up || move == Move::PageUp;
        const bool page = move == Move::PageUp || move == Move::PageDown;
        // The x is taken on the first step up or down and kept for the ones after, so passing a
        // short line does not lose the column.
        if (caret_.keptX() < 0)
            caret_.keepX(caretX(position));
        const qsizetype step = page ? visibleRows() : 1;
        const qsizetype row = rowOf(position) + (up ? -step : step);
        if (page) {
            QScrollBar* bar = verticalScrollBar();
            // A page step also scrolls the view by the same number of rows, within the scroll
            // bar's range.
            bar->setValue(int(std::clamp<qsizetype>(bar->value() + (up ? -step : step), 0, bar->maximum())));
        }
        // Beyond the first or last row a line step goes to the text's start or end, while a page
        // step stays in that row at the kept x.
        if (row < 0)
            return page ? positionAt(0, caret_.keptX()) : 0;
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
    // Reached only by a Move value not handled above; the caret stays where it is.
    return position;
}

// ---- Keeping the view in step ----

void PlainTextView::relayout(qsizetype keepAtTop)
{
    // Without valid rows the first slice is counted now; when it does not finish, the timer
    // carries on and paints go by keepAtTop_ until countingDone.
    if (wrap_ && !rowsValid()) {
        startCounting(keepAtTop);
        if (wrapMap_.countUntil(std::chrono::steady_clock::now() + kFirstSlice)) {
            countingDone();
        } else {
            countTimer_.start(0, this);
            viewport()->update();
        }
        return;
    }
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::min<qsizetype>(rowOf(keepAtTop), INT_MAX)));
    viewport()->update();
}

void PlainTextView::fontChanged()
{
    // The top is taken as a position before the font changes, since rows and lines move with it.
    const qsizetype top = lines_.lineStart(topLine());
    stopCounting();
    metrics_ = QFontMetricsF(font());
    // Rounded up to whole pixels, at least 1, because rows and scroll values are whole multiples
    // of it.
    lineHeight_ = std::max(1, int(std::ceil(metrics_.height())));
    // The map must measure with the same font and height as the view, or its rows would not match
    // what is drawn.
    wrapMap_.setFont(font(), lineHeight_);
    pieceX_.clear();
    widest_ = wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine()));
    relayout(top);
}

void PlainTextView::updateScrollBars()
{
    const qsizetype visible = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
    // The vertical range is the rows that do not fit, e.g. 120 rows with 10 visible give 0 to 110.
    vertical->setRange(0, int(std::clamp<qsizetype>(rowCount() - visible, 0, INT_MAX)));
    vertical->setPageStep(int(visible));
    vertical->setSingleStep(1);

    QScrollBar* horizontal = horizontalScrollBar();
    if (wrap_) {
        horizontal->setRange(0, 0);
        return;
    }
    // One pixel more than the text for a caret after its end.
    const qreal over = widest_ + 2 * kMargin + 1 - viewport()->width();
    // Rounded up so the last pixel can be reached, and 0 when the text fits.
    horizontal->setRange(0, int(std::clamp<qreal>(std::ceil(over), 0, INT_MAX / 2)));
    horizontal->setPageStep(viewport()->width());
    // One step of the horizontal scroll bar is two average characters, at least 1 pixel.
    horizontal->setSingleStep(std::max(1, 2 * QFontMetrics(font()).averageCharWidth()));
}

void PlainTextView::ensureCaretVisible()
{
    QScrollBar* vertical = verticalScrollBar();
    const qsizetype row = rowOf(caret_.position());
    const qsizetype visible = visibleRows();
    // The view scrolls only as far as needed to bring the caret's row in, at the top or at the
    // bottom.
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visible)
        vertical->setValue(int(row - visible + 1));
    if (wrap_)
        return;

    const qreal x = caretX(caret_.position());
    // A caret beyond the widest known x widens the horizontal range first, so that the scroll
    // below can reach it.
    if (x > widest_) {
        widest_ = x;
        updateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int room = viewport()->width() - 2 * kMargin;
    // The caret's 1-pixel width is kept inside the room between the margins.
    if (x < horizontal->value())
        horizontal->setValue(int(std::floor(x)));
    else if (x + 1 > horizontal->value() + room)
        horizontal->setValue(int(std::ceil(x + 1 - room)));
}

void PlainTextView::moveCaret(qsizetype position, MoveMode mode)
{
    caret_.moveTo(position, mode == KeepAnchor);
    // Each move shows the caret at once and starts its blinking over.
    restartBlink();
    ensureCaretVisible();
    viewport()->update();
}

void PlainTextView::restartBlink()
{
    if (!focused_)
        return;
    caretShown_ = true;
    const int flash = QApplication::cursorFlashTime();
    // A flash time under 2 gives no blinking; otherwise the caret toggles every half period.
    if (flash >= 2)
        blinkTimer_.start(flash / 2, this);
    else
        blinkTimer_.stop();
}

// ---- Events ----

void PlainTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const QRect clip = event->rect();
    const int height = viewport()->height();
    const qsizetype top = verticalScrollBar()->value();

    if (!wrap_) {
        const qreal left = kMargin - horizontalScrollBar()->value();
        const qreal widest = widest_;
        qreal y = kMargin;
        // Without wrap each row is one line, starting at the line given by the scroll value.
        for (qsizetype line = top; line < lineCount() && y < height; ++line, y += lineHeight_) {
            // Lines outside the clip are passed over without being laid out.
            if (y + lineHeight_ <= clip.top() || y > clip.bottom())
                continue;
            const qsizetype count = lines_.pieceCount(line);
            for (qsizetype i = 0; i < count; ++i) {
                const qreal x = left + pieceX(line, i);
                // Pieces to the right of the clip end the line; those that end before the clip's
                // left edge are skipped.
                if (x > clip.right())
                    break;
                if (i + 1 < count && left + pieceX(line, i + 1) < clip.left())
                    continue;
                const qreal width = drawPiece(painter, lines_.pieceAt(line, i), line, QPointF(x, y), clip);
                // The line's full width is known once its last piece has been laid out.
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

    if (wrapMap_.counting()) {
        paintWhileCounting(painter, clip);
        return;
    }
    ensureRows();
    const WrapMap::Row first = rowAt(top);
    // The first line may start above the top row, so y can start above the margin, by one
    // lineHeight_ per row hidden.
    qreal y = kMargin + qreal(wrapMap_.firstRow(first.line) - top) * lineHeight_;
    for (qsizetype line = first.line; line < lineCount() && y < height; ++line) {
        const qsizetype count = lines_.pieceCount(line);
        for (qsizetype i = 0; i < count && y < height; ++i) {
            // The per-piece count is used only when a line has more than one piece.
            const qsizetype rows = count > 1 ? wrapMap_.rowsOfPiece(line, i) : wrapMap_.rowsOfLine(line);
            if (y + qreal(rows) * lineHeight_ > clip.top() && y <= clip.bottom())
                drawPiece(painter, lines_.pieceAt(line, i), line, QPointF(kMargin, y), clip);
            y += qreal(rows) * lineHeight_;
        }
    }
}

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
            // An empty piece takes one row, others as many as their layout lines.
            y += qreal(piece.start == piece.end ? 1 : layOut(piece, false)->lineCount()) * lineHeight_;
        }
    }
}

qreal PlainTextView::drawPiece(QPainter& painter, const Piece& piece, qsizetype line, QPointF origin, const QRect& clip)
{
    const qsizetype from = caret_.selectionStart();
    const qsizetype to = caret_.selectionEnd();
    const qsizetype position = caret_.position();
    // A caret at a piece's end is drawn here only on the line's last piece; otherwise the next
    // piece, which starts there, draws it.
    const bool lastPiece = piece.end == lines_.lineEnd(line);
    const bool caretHere = focused_ && caretShown_ && position >= piece.start &&
                           (position < piece.end || (position == piece.end && lastPiece));
    // A selected line break shows as a selected space after the line.
    const bool breakSelected = focused_ && lastPiece && from <= piece.end && piece.end < to;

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
    // Selection is shown only while the view has the focus; the part inside this piece becomes one
    // highlighted range.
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
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // The highlight for the break goes right after the text on the piece's last layout line.
        const qreal x = last.cursorToX(int(piece.end - piece.start));
        painter.fillRect(QRectF(origin + QPointF(x, last.y()), QSizeF(metrics_.horizontalAdvance(u' '), lineHeight_)),
                         palette().highlight());
    }
    if (caretHere)
        layout->drawCursor(&painter, origin, int(position - piece.start), 1);
    // The first layout line's advance is what the unwrapped paint adds to find the line's width.
    return layout->lineAt(0).horizontalAdvance();
}

void PlainTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool counting = wrapMap_.counting();
    // With wrap, a width that differs from the running or finished count needs a new count,
    // keeping the running count's top or the current top line.
    if (wrap_ && (counting ? wrapMap_.countingWidth() != wrapWidth() : wrapMap_.countedWidth() != wrapWidth())) {
        const qsizetype top = counting ? keepAtTop_ : lines_.lineStart(topLine());
        stopCounting();
        relayout(top);
    } else if (!wrap_ || !counting) {
        updateScrollBars();
    }
    // A count made ahead for the old width is dropped and started again for the new one.
    if (!wrap_ && wrapMap_.counting() && wrapMap_.countingWidth() != wrapWidth()) {
        stopCounting();
        countAhead();
    }
}

void PlainTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fontChanged();
}

// Every paint reads the scroll values itself, so scrolling only repaints the viewport.
void PlainTextView::scrollContentsBy(int, int) { viewport()->update(); }

void PlainTextView::keyPressEvent(QKeyEvent* event)
{
    // Select-all is checked first and leaves the caret and anchor where selectAll puts them.
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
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
        const bool vertical = entry.move == Move::Up || entry.move == Move::Down || entry.move == Move::PageUp ||
                              entry.move == Move::PageDown;
        // Any move other than up, down or by page forgets the kept x.
        if (!vertical)
            caret_.forgetX();
        moveCaret(moved(entry.move, entry.mode), entry.mode);
        return;
    }
    // Unhandled keys go on to the parent.
    event->ignore();
}

void PlainTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    caret_.forgetX();
    selecting_ = true;
    dragPoint_ = event->position().toPoint();
    // With Shift held, the click extends the selection from the anchor.
    moveCaret(positionAtPoint(dragPoint_), event->modifiers() & Qt::ShiftModifier ? KeepAnchor : MoveAnchor);
}

void PlainTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting_ || !(event->buttons() & Qt::LeftButton))
        return;
    dragPoint_ = event->position().toPoint();
    // Held outside the text, the mouse keeps the text scrolling towards it.
    if (viewport()->rect().contains(dragPoint_))
        dragTimer_.stop();
    else if (!dragTimer_.isActive())
        dragTimer_.start(50, this);
    dragTo();
}

void PlainTextView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Releasing the left button ends the drag and its timer.
        selecting_ = false;
        dragTimer_.stop();
    }
}

void PlainTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const auto [from, to] = caret_.wordAround(positionAtPoint(event->position().toPoint()));
    caret_.forgetX();
    // The anchor goes to the word's start and the caret to its end, selecting the word.
    caret_.moveTo(from, false);
    moveCaret(to, KeepAnchor);
}

void PlainTextView::dragTo()
{
    // One display line and a few characters at a time, however far away the mouse is.
    QPoint point = dragPoint_;
    // The point is held to one line above or below and four line heights beside the viewport, so
    // each drag step scrolls by a bounded amount.
    point.setY(std::clamp(point.y(), -lineHeight_, viewport()->height() + lineHeight_));
    point.setX(std::clamp(point.x(), -4 * lineHeight_, viewport()->width() + 4 * lineHeight_));
    moveCaret(positionAtPoint(point), KeepAnchor);
}

void PlainTextView::focusInEvent(QFocusEvent* event)
{
    focused_ = true;
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void PlainTextView::focusOutEvent(QFocusEvent* event)
{
    // The context menu takes the focus for a while; the selection it acts on
    // stays in sight.
    if (event->reason() != Qt::PopupFocusReason) {
        focused_ = false;
        caretShown_ = false;
        blinkTimer_.stop();
        viewport()->update();
    }
    QAbstractScrollArea::focusOutEvent(event);
}

void PlainTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == blinkTimer_.timerId()) {
        caretShown_ = !caretShown_;
        viewport()->update();
    } else if (event->timerId() == dragTimer_.timerId()) {
        dragTo();
    } else if (event->timerId() == countTimer_.timerId()) {
        // Each timer tick counts one slice; the count is finished when a slice reaches its end.
        if (wrapMap_.counting() && wrapMap_.countUntil(std::chrono::steady_clock::now() + kSlice))
            countingDone();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

} // namespace sveltra
