#pragma once
// A read-only view of a large plain text. The text is held once, with an
// index of where its lines start; only the lines on screen are laid out, so
// opening a text costs one pass over it whatever its size. The view handles
// events, painting, scroll bars and timers over three parts of its own: the
// text and its lines (TextLines), the display lines with wrapping on
// (WrapMap) and the caret and selection (CaretModel). Its painting and its
// keys are in PlainTextViewPainting.cpp and PlainTextViewKeys.cpp.

#include "qt/QtTextMeasure.h"
#include "viewer/CaretModel.h"
#include "viewer/TextLines.h"
#include "viewer/WrapMap.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFontMetricsF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QTextLayout;

namespace sveltra {

class PlainTextView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum MoveMode { MoveAnchor, KeepAnchor };

    // Space between the text and the edges of the viewport, in pixels. With
    // wrapping on, lines wrap at the viewport's width less twice this.
    static constexpr int kMargin = 4;

    explicit PlainTextView(QWidget* parent = nullptr);
    ~PlainTextView() override;

    // Replaces the text; caret and scroll bars go back to the start. LF, CR LF,
    // a lone CR, U+2028 and U+2029 each end a line; the text held joins its
    // lines with LF. Hand the text over with std::move: it is reworked in place.
    void setPlainText(const QString& text);
    // Hand a large text over with std::move: it is held once, never copied.
    void setPlainText(std::u16string text);
    void clear();
    QString toPlainText() const { return ToQString(lines_.text()); }

    // Lines of the text, breaks not included; an empty text is one empty line.
    qsizetype lineCount() const { return lines_.lineCount(); }
    QStringView lineText(qsizetype line) const;

    // Off (the default): one display line per text line, scrolled sideways.
    // On: a line wider than the viewport goes on over further display lines,
    // broken at word boundaries where it has any. A line of more than a few
    // thousand characters is laid out in pieces, each starting a display line.
    void setWordWrap(bool on);
    bool wordWrap() const { return wrap_; }
    // The display lines of the text at the viewport's present width; counts
    // them first if need be, however long that takes.
    qsizetype displayLineCount();
    // Whether displayLineCount() is known for the present width without
    // counting. With wrapping on, a large text's display lines are counted a
    // slice at a time between the events of the window, which stays
    // responsive meanwhile; displayLinesCounted() tells when they are known.
    bool displayLinesKnown() const;
    // Whether a count of display lines is under way, for the view or ahead
    // of wrapping being switched on.
    bool counting() const { return wrapMap_.counting(); }

signals:
    void displayLinesCounted();

public:
    // Positions count characters of toPlainText(), from 0 to its length.
    qsizetype cursorPosition() const { return caret_.position(); }
    qsizetype anchorPosition() const { return caret_.anchor(); }
    void setCursorPosition(qsizetype position, MoveMode mode = MoveAnchor);
    void selectAll();
    bool hasSelection() const { return caret_.hasSelection(); }
    // The text between anchor and caret, line breaks as LF.
    QString selectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    using Piece = TextLines::Piece;
    enum class Move { Left, Right, WordLeft, WordRight, Up, Down, PageUp, PageDown, RowStart, RowEnd, Start, End };

    // Left edge of a piece of `line` without wrapping, the pieces before it laid out once.
    qreal pieceX(qsizetype line, qsizetype index);
    std::unique_ptr<QTextLayout> layOut(const Piece& piece, bool forDrawing) const;
    qreal wrapWidth() const;
    qsizetype rowCount();
    qsizetype topLine() const;
    qsizetype visibleRows() const;
    void ensureRows();
    bool rowsValid() const;
    // Counting display lines a slice at a time between events: a count for
    // the present width, begun with `keepAtTop` the text position to show at
    // the top once it is done.
    void startCounting(qsizetype keepAtTop);
    void finishCounting();
    void countingDone();
    void stopCounting();
    // While wrapping is off, the display lines at the present width are
    // counted ahead between events, so that switching wrapping on finds them.
    void countAhead();
    void paintWhileCounting(QPainter& painter, const QRect& clip);
    WrapMap::Row rowAt(qsizetype row);
    qsizetype rowOf(qsizetype position);
    qsizetype positionAt(qsizetype row, qreal x);
    qsizetype positionAtPoint(QPoint point);
    qreal caretX(qsizetype position);
    qsizetype rowStartPosition(qsizetype row);
    qsizetype rowEndPosition(qsizetype row);
    qsizetype moved(Move move, MoveMode mode);

    void relayout(qsizetype keepAtTop);
    void fontChanged();
    void updateScrollBars();
    void ensureCaretVisible();
    void moveCaret(qsizetype position, MoveMode mode);
    void restartBlink();
    void dragTo();
    // Draws a piece of `line` at `origin`, with its selection and the caret; its advance.
    qreal drawPiece(QPainter& painter, const Piece& piece, qsizetype line, QPointF origin, const QRect& clip);

    // The text, held once; declared first, so that it goes last: the others
    // read it, and the map's workers until the map is gone.
    TextLines lines_;
    WrapMap wrapMap_{lines_};
    CaretModel caret_{lines_};

    bool wrap_ = false;
    QFontMetricsF metrics_;
    int lineHeight_ = 1;
    qreal widest_ = 0; // widest line without wrapping, as far as known
    std::unordered_map<qsizetype, std::vector<qreal>> pieceX_; // per line in pieces, as far as measured

    // Of the count under way.
    qsizetype keepAtTop_ = 0;
    bool countingAhead_ = false; // counted with wrapping off, for when it comes on
    QBasicTimer countTimer_;

    bool focused_ = false;
    bool caretShown_ = false;
    bool selecting_ = false;
    QPoint dragPoint_;
    QBasicTimer blinkTimer_;
    QBasicTimer dragTimer_;
};

} // namespace sveltra
