/*
 * Holds the text in TextLines, lays out with QTextLayout only the pieces it needs, and keeps the
 * display lines with wrapping on in WrapMap, counted a slice at a time on countTimer_ between
 * events. Vertical scroll values are display lines; horizontal ones are pixels. A change of text,
 * font, width or wrapping goes through relayout(), which either starts a count of rows for the
 * present width or sets the scroll bars and returns to the text position that was at the top.
 * Mouse, drag and blink timers lead to moveCaret, which keeps the caret in sight.
 */
#include "qt/PlainTextView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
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
// Later slices run from countTimer_, short enough that input between them is handled promptly.
constexpr std::chrono::milliseconds kSlice{12};

} // namespace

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
    fontChanged();
}

// The count stops before the members go, since the map's workers read the text.
PlainTextView::~PlainTextView() { stopCounting(); }

void PlainTextView::setPlainText(const QString& text)
{
    // QString's UTF-16 units are copied into the string the view holds.
    setPlainText(std::u16string(reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())));
}

void PlainTextView::setPlainText(std::u16string text)
{
    // Workers read the text and its index until they are joined.
    stopCounting();
    lines_.setText(std::move(text));
    // Rows and piece offsets belong to the old text. The width of the longest line is only
    // estimated here; ensureCaretVisible widens it as carets find wider lines.
    wrapMap_.forgetText();
    pieceX_.clear();
    widest_ = wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine()));
    caret_.moveTo(0, false);
    caret_.forgetX();
    horizontalScrollBar()->setValue(0);
    relayout(0);
    countAhead();
}

void PlainTextView::clear() { setPlainText(std::u16string()); }

QStringView PlainTextView::lineText(qsizetype line) const
{
    const std::u16string_view text = lines_.lineText(line);
    return QStringView(text.data(), qsizetype(text.size()));
}

void PlainTextView::setWordWrap(bool on)
{
    if (on == wrap_)
        return;
    // Kept as a text position, since row numbers differ between the two modes.
    const qsizetype top = lines_.lineStart(topLine());
    wrap_ = on;
    horizontalScrollBar()->setValue(0);
    // A count made ahead for this same width is taken over rather than restarted; keepAtTop_ makes
    // the view land on the same text once it is done.
    if (on && wrapMap_.counting() && wrapMap_.countingWidth() == wrapWidth()) {
        // The count made ahead goes on, now for the view.
        countingAhead_ = false;
        keepAtTop_ = top;
        if (wrapMap_.countUntil(std::chrono::steady_clock::now() + kFirstSlice))
            countingDone();
        else
            viewport()->update();
        return;
    }
    stopCounting();
    relayout(top);
    if (!on)
        countAhead();
}

qsizetype PlainTextView::displayLineCount() { return rowCount(); }

bool PlainTextView::displayLinesKnown() const { return !wrap_ || (!wrapMap_.counting() && rowsValid()); }

void PlainTextView::setCursorPosition(qsizetype position, MoveMode mode)
{
    caret_.forgetX();
    moveCaret(std::clamp<qsizetype>(position, 0, lines_.size()), mode);
}

void PlainTextView::selectAll()
{
    caret_.selectAll();
    viewport()->update();
}

QString PlainTextView::selectedText() const { return ToQString(caret_.selectedText()); }

// ---- Pieces and layout ----

qreal PlainTextView::pieceX(qsizetype line, qsizetype index)
{
    // The first piece always starts at 0.
    if (index == 0)
        return 0;
    // Offsets are cached per line and grown on demand. For piece 3 with advances 100, 80 and 120
    // before it, pieces 0 to 2 are laid out once each, giving x = 0, 100, 180, 300.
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
    auto layout = std::make_unique<QTextLayout>(ToQString(lines_.span(piece.start, piece.end)), font());
    QTextOption option;
    // Without wrapping, trailing spaces are kept in the line's advance so that piece offsets add
    // up.
    if (wrap_) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    } else {
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    layout->setTextOption(option);
    // Only layouts kept for drawing cache glyph data; layouts made to measure are dropped at once.
    layout->setCacheEnabled(forDrawing);
    const qreal width = wrap_ ? wrapWidth() : kUnbounded;
    layout->beginLayout();
    // Lines are made until the text is used up, lineHeight_ apart; without wrapping there is just
    // one.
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

// At least 1, so a viewport narrower than its margins still gives a width.
qreal PlainTextView::wrapWidth() const { return std::max<qreal>(1, viewport()->width() - 2 * kMargin); }

// ---- Display lines ----

qsizetype PlainTextView::rowCount()
{
    if (!wrap_)
        return lineCount();
    ensureRows();
    return wrapMap_.rowCount();
}

qsizetype PlainTextView::visibleRows() const
{
    // A viewport 100 px high with 16 px lines gives (100 - 4) / 16 = 6 rows; it is never below 1.
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

qsizetype PlainTextView::topLine() const
{
    const qsizetype top = verticalScrollBar()->value();
    if (!wrap_)
        return std::min(top, lineCount() - 1);
    // While counting, rows are not known, so the line of the position kept for the top is given.
    if (wrapMap_.counting())
        return lines_.lineOf(keepAtTop_);
    if (!wrapMap_.complete())
        return 0;
    return wrapMap_.lineOfRow(top);
}

bool PlainTextView::rowsValid() const { return wrapMap_.countedFor(wrapWidth()); }

void PlainTextView::ensureRows()
{
    if (!wrap_ || rowsValid())
        return;
    // A count under way for another width is restarted, keeping its top position; with none, the
    // start of the top line is kept.
    if (!wrapMap_.counting() || wrapMap_.countingWidth() != wrapWidth())
        startCounting(wrapMap_.counting() ? keepAtTop_ : lines_.lineStart(topLine()));
    // No deadline: the count runs to its end in this call, however long that takes.
    wrapMap_.countUntil(std::chrono::steady_clock::time_point::max());
    finishCounting();
}

void PlainTextView::countAhead()
{
    if (wrap_ || wrapMap_.counting() || rowsValid() || lines_.text().empty())
        return;
    startCounting(0);
    countingAhead_ = true;
    // An interval of 0 fires again each time the event loop has handled what is waiting.
    countTimer_.start(0, this);
}

void PlainTextView::startCounting(qsizetype keepAtTop)
{
    stopCounting();
    wrapMap_.startCounting(wrapWidth());
    keepAtTop_ = keepAtTop;
    countingAhead_ = false;
}

void PlainTextView::finishCounting()
{
    const qsizetype keepAtTop = keepAtTop_;
    const bool ahead = countingAhead_;
    wrapMap_.finishCounting();
    stopCounting();
    // A count made ahead leaves the scroll bars alone: wrapping is off, and rows are text lines.
    if (ahead)
        return;
    updateScrollBars();
    // Back to the row now holding the kept position, capped at INT_MAX because scroll bar values
    // are int.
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
    // Announced only when no new count started and the rows match the present width.
    if (!wrapMap_.counting() && rowsValid())
        emit displayLinesCounted();
}

void PlainTextView::stopCounting()
{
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
    const qsizetype line = lines_.lineOf(position);
    if (!wrap_)
        return line;
    ensureRows();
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
        // An empty piece has only its start to offer.
        if (at.piece.start == at.piece.end)
            return at.piece.start;
        // Right to left, the layout may answer with a place on the row
        // before; and the end of a row that wraps shows on the next row.
        const auto layout = layOut(at.piece, false);
        const QTextLine line = layout->lineAt(at.lineInPiece);
        const qsizetype first = at.piece.start + line.textStart();
        qsizetype last = first + line.textLength();
        // A row covering 20 to 30 of a line ending at 50 gives positions 20 to 29, since 30 shows
        // on the next row; a row of nothing keeps its one position.
        if (last < lines_.lineEnd(at.line) && last > first)
            --last;
        qsizetype position = std::clamp<qsizetype>(at.piece.start + line.xToCursor(x), first, last);
        // Never between the two halves of a surrogate pair.
        if (position > first && QChar::isLowSurrogate(lines_.chars()[position]))
            --position;
        return position;
    }
    const qsizetype line = std::clamp<qsizetype>(row, 0, lineCount() - 1);
    const qsizetype count = lines_.pieceCount(line);
    qsizetype index = 0;
    // The last piece whose left edge is at or before x, then x is made relative to it.
    while (index + 1 < count && pieceX(line, index + 1) <= x)
        ++index;
    const Piece piece = lines_.pieceAt(line, index);
    if (piece.start == piece.end)
        return piece.start;
    return piece.start + layOut(piece, false)->lineAt(0).xToCursor(x - pieceX(line, index));
}

qsizetype PlainTextView::positionAtPoint(QPoint point)
{
    // floor sends a point above the top margin to the row before, and the row is clamped to the
    // text.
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
    // With wrapping on, each piece starts its own display line at x 0.
    return (wrap_ ? 0 : pieceX(line, piece.index)) + layout->lineForTextPosition(at).cursorToX(at);
}

qsizetype PlainTextView::rowStartPosition(qsizetype row)
{
    if (!wrap_)
        return lines_.lineStart(row);
    const WrapMap::Row at = rowAt(row);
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

// ---- Keeping the view in step ----

void PlainTextView::relayout(qsizetype keepAtTop)
{
    if (wrap_ && !rowsValid()) {
        startCounting(keepAtTop);
        // The first slice runs at once; if it does not finish, the timer goes on and the viewport
        // draws whatever is possible meanwhile.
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
    // Taken before the line height changes, so that the same text returns to the top.
    const qsizetype top = lines_.lineStart(topLine());
    stopCounting();
    metrics_ = QFontMetricsF(font());
    // Rounded up to whole pixels and at least 1, since rows are found by dividing by it.
    lineHeight_ = std::max(1, int(std::ceil(metrics_.height())));
    wrapMap_.setMeasure(std::make_unique<QtTextMeasure>(font()), lineHeight_);
    pieceX_.clear();
    // Piece offsets and the width estimate depend on the font, so they are measured afresh.
    widest_ = wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine()));
    relayout(top);
}

void PlainTextView::updateScrollBars()
{
    const qsizetype visible = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
    // With 100 rows and 6 visible the range is 0 to 94, so the last page is full.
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
    horizontal->setRange(0, int(std::clamp<qreal>(std::ceil(over), 0, INT_MAX / 2)));
    horizontal->setPageStep(viewport()->width());
    // Each arrow step scrolls two average characters.
    horizontal->setSingleStep(std::max(1, 2 * QFontMetrics(font()).averageCharWidth()));
}

void PlainTextView::ensureCaretVisible()
{
    QScrollBar* vertical = verticalScrollBar();
    const qsizetype row = rowOf(caret_.position());
    const qsizetype visible = visibleRows();
    // Scrolls only as far as needed to bring the caret's row to the top or bottom edge.
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visible)
        vertical->setValue(int(row - visible + 1));
    if (wrap_)
        return;

    const qreal x = caretX(caret_.position());
    // widest_ only grows, as carets reach wider lines.
    if (x > widest_) {
        widest_ = x;
        updateScrollBars();
    }
    QScrollBar* horizontal = horizontalScrollBar();
    const int room = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value())
        horizontal->setValue(int(std::floor(x)));
    else if (x + 1 > horizontal->value() + room)
        horizontal->setValue(int(std::ceil(x + 1 - room)));
}

void PlainTextView::moveCaret(qsizetype position, MoveMode mode)
{
    caret_.moveTo(position, mode == KeepAnchor);
    // The caret shows at once after a move rather than mid-blink.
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
    // Half the flash time is each phase; a flash time under 2 ms leaves the caret steady.
    if (flash >= 2)
        blinkTimer_.start(flash / 2, this);
    else
        blinkTimer_.stop();
}

// ---- Events ----

void PlainTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool counting = wrapMap_.counting();
    // With wrapping on, a new width starts a count for it, from the same text at the top; a count
    // still running for this width leaves the scroll bars to it.
    if (wrap_ && (counting ? wrapMap_.countingWidth() != wrapWidth() : wrapMap_.countedWidth() != wrapWidth())) {
        const qsizetype top = counting ? keepAtTop_ : lines_.lineStart(topLine());
        stopCounting();
        relayout(top);
    } else if (!wrap_ || !counting) {
        updateScrollBars();
    }
    // A count made ahead for the old width is replaced by one for the new width.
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

void PlainTextView::scrollContentsBy(int, int) { viewport()->update(); }

void PlainTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    caret_.forgetX();
    selecting_ = true;
    dragPoint_ = event->position().toPoint();
    // Shift extends the selection from its anchor; otherwise the anchor moves with the caret.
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
        selecting_ = false;
        dragTimer_.stop();
    }
}

void PlainTextView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The word under the mouse is selected: anchor at its start, caret at its end.
    const auto [from, to] = caret_.wordAround(positionAtPoint(event->position().toPoint()));
    caret_.forgetX();
    caret_.moveTo(from, false);
    moveCaret(to, KeepAnchor);
}

void PlainTextView::dragTo()
{
    // One display line and a few characters at a time, however far away the mouse is.
    QPoint point = dragPoint_;
    // Clamped to one line beyond the edges vertically and four line heights sideways, so each tick
    // moves one row at most.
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
        // Another slice of up to kSlice; once it finishes the count, its rows are put to use.
        if (wrapMap_.counting() && wrapMap_.countUntil(std::chrono::steady_clock::now() + kSlice))
            countingDone();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

} // namespace sveltra
