#pragma once
// A read-only view of a large plain text. The text is held once, with an
// index of where its lines start; only the lines on screen are laid out, so
// opening a text costs one pass over it whatever its size.

#include "CaretModel.h"
#include "TextLines.h"
#include "WrapBreaker.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QFontMetricsF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QTextLayout;

namespace sveltra {
class GlyphTable;
}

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
    void setPlainText(QString text);
    void clear();
    const QString& toPlainText() const { return lines_.text(); }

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
    bool counting() const { return counting_.has_value(); }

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
    // A display line with wrapping on: its piece and its line in that piece's layout.
    struct Row {
        qsizetype line = 0;
        Piece piece;
        int lineInPiece = 0;
    };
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
    // Counting display lines a slice at a time: a count for the present
    // width, begun with `keepAtTop` the text position to show at the top once
    // it is done; one slice of it until `deadline`, true when it is done.
    void startCounting(qsizetype keepAtTop);
    bool countUntil(std::chrono::steady_clock::time_point deadline);
    void finishCounting();
    void countingDone();
    void stopCounting();
    // While wrapping is off, the display lines at the present width are
    // counted ahead between events, so that switching wrapping on finds them.
    void countAhead();
    qsizetype rowsOfLine(qsizetype line, qreal width, std::int64_t width64);
    qsizetype rowsOfPiece(const Piece& piece, bool byBreaker, qreal width, std::int64_t width64);
    qsizetype layoutRows(const Piece& piece, qreal width) const;
    // A large text's display lines are counted by worker threads, chunk by
    // chunk, while this thread goes on handling events.
    struct Counting;
    struct ParallelCount;
    void startParallel(Counting& counting);
    void countChunks(ParallelCount& parallel, std::size_t worker, qreal width, const QFont& font);
    bool collectUntil(Counting& counting, std::chrono::steady_clock::time_point deadline);
    bool analyseLine(qsizetype line);
    void ensureMeasures();
    void paintWhileCounting(QPainter& painter, const QRect& clip);
    float advance(char16_t c);
    qreal nextTabStop(qreal x) const;
    float widthBound(QStringView line);
    qreal estimateWidth(QStringView line);
    Row rowAt(qsizetype row);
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

    // The text, held once; workers read it until they are joined.
    TextLines lines_;
    // Of the lines in pieces, as far as measured: without wrapping, the left
    // edge of each piece; with wrapping, the display lines of each piece.
    std::unordered_map<qsizetype, std::vector<qreal>> pieceX_;
    std::unordered_map<qsizetype, std::vector<qsizetype>> pieceRows_;
    CaretModel caret_{lines_};

    bool wrap_ = false;
    QFontMetricsF metrics_;
    int lineHeight_ = 1;
    qreal tabStop_ = 80;
    qreal widest_ = 0; // widest line without wrapping, as far as known
    std::vector<float> advances_; // per UTF-16 code, -1 until measured
    std::vector<float> widthBounds_; // per line, a width it surely fits in; NaN until measured, infinite when unknown
    std::vector<qsizetype> rowStarts_; // with wrapping: first display line of each line, then the total
    qreal countedWidth_ = -1;

    std::unique_ptr<GlyphTable> glyphs_;
    std::unique_ptr<WrapBreaker> breaker_;
    // Where lines may break, found once per text, whatever the width.
    enum LineKind : std::uint8_t { NotAnalysed, ByBreaker, ByLayout };
    std::vector<std::uint8_t> lineKinds_;
    std::vector<std::uint64_t> breakBits_;
    std::vector<std::uint64_t> runBits_;

    struct Counting {
        qreal width = 0;
        qsizetype nextLine = 0;
        std::vector<qsizetype> rowStarts{0};
        qsizetype keepAtTop = 0;
        bool ahead = false; // counted with wrapping off, for when it comes on
        std::unique_ptr<ParallelCount> parallel; // its workers are joined when it goes
    };
    std::optional<Counting> counting_;
    QBasicTimer countTimer_;

    bool focused_ = false;
    bool caretShown_ = false;
    bool selecting_ = false;
    QPoint dragPoint_;
    QBasicTimer blinkTimer_;
    QBasicTimer dragTimer_;
};

} // namespace sveltra
