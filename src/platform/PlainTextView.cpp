#include "PlainTextView.h"

#include "GlyphTable.h"
#include "LineBreakRules.h"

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
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace sveltra {

namespace {

// The line width of a layout that does not wrap: wider than any piece.
constexpr qreal kUnbounded = 4e6;
constexpr float kUnknown = std::numeric_limits<float>::infinity();

// Laid out, a line of measurable characters comes within 1 % of the sum of
// their advances (kerning, rounding), plus the overhang of its last glyph,
// which wrapping takes into account; a bound leaves 5 % and a line's height.
constexpr qreal kSlack = 1.05;

// How long a slice of counting display lines may hold the window: the first
// slice runs at once, so that a text of ordinary size is counted before the
// command that needs the count returns; the others between events.
constexpr std::chrono::milliseconds kFirstSlice{40};
constexpr std::chrono::milliseconds kSlice{12};

// From this many characters on, display lines are counted on worker threads,
// in about this many chunks, so that a worker done early takes another.
constexpr qsizetype kParallelChars = qsizetype(1) << 18;
constexpr std::size_t kChunks = 64;

// Characters whose room in a line is their own advance: no joining, no
// reordering, no controls. A line of other characters has to be laid out to
// know its width.
bool Measurable(char16_t c)
{
    if (c < 0x20)
        return c == u'\t';
    if (c < 0x7F)
        return true;
    if (c < 0xA0)
        return false;
    if (c < 0x0590) // Latin, IPA, Greek, Cyrillic, Armenian
        return true;
    if (c >= 0x2000 && c <= 0x200A) // spaces
        return true;
    if ((c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E)) // punctuation
        return true;
    if (c >= 0x20A0 && c <= 0x218F) // currency, letter-like, number forms
        return true;
    return c == 0x2400 || c == 0xFFFD;
}

// Whether our own line breaker knows every character of `text`: then it
// breaks the text as the layout would.
bool AllKnown(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return KnownToLineBreaker(c.unicode()); });
}

// The display lines Qt's layout makes of `text` at `width`.
qsizetype LayoutRows(const QString& text, const QFont& font, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
    }
    layout.endLayout();
    return layout.lineCount();
}

template <typename T>
void Release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

} // namespace

// While workers run, each line is written by the one worker that counts it:
// its width bound, kind, break bits and count. Break bits of neighbouring
// lines share words, so the lines around each chunk boundary are analysed
// before the workers start. Text, line index, glyph measures and advances
// stay as they are until the workers are joined; the kept pieces of lines
// and pieceRows_ are the GUI thread's alone, so workers keep their long
// lines' pieces apart. A worker lays out with a font of its own: Qt's font
// engines are per thread, and a font's private data caches the engines of
// the thread that used it last.
struct PlainTextView::ParallelCount {
    struct LongLine {
        qsizetype line = 0;
        std::vector<qsizetype> starts;
        std::vector<qsizetype> rows;
    };
    std::vector<qsizetype> rows; // per line
    std::vector<qsizetype> chunkStarts; // first line of each chunk, then the line count
    std::vector<std::vector<LongLine>> longLines; // per worker
    std::atomic<std::size_t> nextChunk{0};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0; // guarded by `mutex`

    std::vector<std::thread> workers; // last, so joined before the rest goes

    ~ParallelCount()
    {
        stop = true;
        for (std::thread& worker : workers)
            worker.join();
    }
};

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

PlainTextView::~PlainTextView() { stopCounting(); }

void PlainTextView::setPlainText(QString text)
{
    // Workers read the text and its index until they are joined.
    stopCounting();
    lines_.setText(std::move(text));

    stopCounting();
    pieceX_.clear();
    pieceRows_.clear();
    Release(widthBounds_);
    Release(rowStarts_);
    Release(lineKinds_);
    Release(breakBits_);
    Release(runBits_);
    countedWidth_ = -1;
    widest_ = estimateWidth(lines_.lineText(lines_.longestLine()));
    caret_.moveTo(0, false);
    caret_.forgetX();
    horizontalScrollBar()->setValue(0);
    relayout(0);
    countAhead();
}

void PlainTextView::clear() { setPlainText(QString()); }

QStringView PlainTextView::lineText(qsizetype line) const { return lines_.lineText(line); }

void PlainTextView::setWordWrap(bool on)
{
    if (on == wrap_)
        return;
    const qsizetype top = lines_.lineStart(topLine());
    wrap_ = on;
    horizontalScrollBar()->setValue(0);
    if (on && counting_ && counting_->width == wrapWidth()) {
        // The count made ahead goes on, now for the view.
        counting_->ahead = false;
        counting_->keepAtTop = top;
        if (countUntil(std::chrono::steady_clock::now() + kFirstSlice))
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

bool PlainTextView::displayLinesKnown() const { return !wrap_ || (!counting_ && rowsValid()); }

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

QString PlainTextView::selectedText() const { return caret_.selectedText(); }

// ---- Pieces ----

qreal PlainTextView::pieceX(qsizetype line, qsizetype index)
{
    if (index == 0)
        return 0;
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

// ---- Layout and display lines ----

qsizetype PlainTextView::layoutRows(const Piece& piece, qreal width) const
{
    return LayoutRows(lines_.text().mid(piece.start, piece.end - piece.start), font(), width);
}

std::unique_ptr<QTextLayout> PlainTextView::layOut(const Piece& piece, bool forDrawing) const
{
    auto layout = std::make_unique<QTextLayout>(lines_.text().mid(piece.start, piece.end - piece.start), font());
    QTextOption option;
    if (wrap_) {
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    } else {
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    }
    layout->setTextOption(option);
    layout->setCacheEnabled(forDrawing);
    const qreal width = wrap_ ? wrapWidth() : kUnbounded;
    layout->beginLayout();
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

qreal PlainTextView::wrapWidth() const { return std::max<qreal>(1, viewport()->width() - 2 * kMargin); }

qsizetype PlainTextView::rowCount()
{
    if (!wrap_)
        return lineCount();
    ensureRows();
    return rowStarts_.back();
}

qsizetype PlainTextView::visibleRows() const
{
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

qsizetype PlainTextView::topLine() const
{
    const qsizetype top = verticalScrollBar()->value();
    if (!wrap_)
        return std::min(top, lineCount() - 1);
    if (counting_)
        return lines_.lineOf(counting_->keepAtTop);
    if (rowStarts_.size() != std::size_t(lineCount()) + 1)
        return 0;
    return std::upper_bound(rowStarts_.begin(), rowStarts_.end() - 1, top) - rowStarts_.begin() - 1;
}

bool PlainTextView::rowsValid() const
{
    return countedWidth_ == wrapWidth() && rowStarts_.size() == std::size_t(lineCount()) + 1;
}

void PlainTextView::ensureRows()
{
    if (!wrap_ || rowsValid())
        return;
    if (!counting_ || counting_->width != wrapWidth())
        startCounting(counting_ ? counting_->keepAtTop : lines_.lineStart(topLine()));
    countUntil(std::chrono::steady_clock::time_point::max());
    finishCounting();
}

void PlainTextView::countAhead()
{
    if (wrap_ || counting_ || rowsValid() || lines_.text().isEmpty())
        return;
    startCounting(0);
    counting_->ahead = true;
    countTimer_.start(0, this);
}

void PlainTextView::startCounting(qsizetype keepAtTop)
{
    stopCounting();
    ensureMeasures();
    if (lineKinds_.empty()) {
        lineKinds_.assign(std::size_t(lineCount()), NotAnalysed);
        breakBits_.assign(std::size_t(lines_.size()) / 64 + 1, 0);
        runBits_.assign(std::size_t(lines_.size()) / 64 + 1, 0);
    }
    if (qsizetype(widthBounds_.size()) != lineCount())
        widthBounds_.assign(std::size_t(lineCount()), std::numeric_limits<float>::quiet_NaN());
    counting_.emplace();
    counting_->width = wrapWidth();
    counting_->rowStarts.reserve(std::size_t(lineCount()) + 1);
    counting_->keepAtTop = keepAtTop;
    if (lines_.size() >= kParallelChars)
        startParallel(*counting_);
}

void PlainTextView::startParallel(Counting& counting)
{
    auto parallel = std::make_unique<ParallelCount>();
    ParallelCount& p = *parallel;
    const qsizetype lines = lineCount();
    p.rows.assign(std::size_t(lines), 0);
    p.chunkStarts.push_back(0);
    for (std::size_t chunk = 1; chunk < kChunks; ++chunk) {
        const qsizetype line = lines_.lineFrom(qsizetype(double(lines_.size()) * double(chunk) / double(kChunks)));
        if (line > p.chunkStarts.back() && line < lines)
            p.chunkStarts.push_back(line);
    }
    p.chunkStarts.push_back(lines);
    // The lines sharing a word of break bits with a chunk boundary are
    // analysed here, so that no two workers write one word.
    for (std::size_t i = 1; i + 1 < p.chunkStarts.size(); ++i) {
        const qsizetype word = lines_.lineStart(p.chunkStarts[i]) & ~qsizetype(63);
        const qsizetype last = lines_.lineOf(std::min(word + 63, lines_.size()));
        for (qsizetype line = lines_.lineOf(word); line <= last; ++line) {
            std::uint8_t& kind = lineKinds_[std::size_t(line)];
            if (kind == NotAnalysed && lines_.lineEnd(line) > lines_.lineStart(line))
                kind = analyseLine(line) ? ByBreaker : ByLayout;
        }
    }
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    p.longLines.resize(workers);
    p.running = workers;
    const qreal width = counting.width;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        // Setting a property, even to the value it has, gives the copy
        // private data of its own.
        QFont own = font();
        own.setWordSpacing(own.wordSpacing());
        p.workers.emplace_back(
            [this, &p, worker, width, own = std::move(own)] { countChunks(p, worker, width, own); });
    }
    counting.parallel = std::move(parallel);
}

void PlainTextView::countChunks(ParallelCount& p, std::size_t worker, qreal width, const QFont& font)
{
    // Reads only what stays put while workers run (see ParallelCount) and
    // writes only the lines of the chunks it takes.
    WrapBreaker breaker(glyphs_->measures());
    const auto width64 = std::int64_t(std::llround(width * 64));
    const char16_t* chars = lines_.chars();
    std::vector<qsizetype> starts;
    qsizetype sinceCheck = 0;
    const auto count = [&](qsizetype line) -> qsizetype {
        const qsizetype start = lines_.lineStart(line);
        const qsizetype end = lines_.lineEnd(line);
        float& bound = widthBounds_[std::size_t(line)];
        if (std::isnan(bound))
            bound = widthBound(lines_.lineText(line));
        if (bound <= width || end == start)
            return 1;
        starts.clear();
        lines_.cutIntoPieces(start, end, starts);
        const auto pieceEnd = [&](std::size_t i) { return i + 1 < starts.size() ? starts[i + 1] : end; };
        std::uint8_t& kind = lineKinds_[std::size_t(line)];
        if (kind == NotAnalysed) {
            kind = ByBreaker;
            for (std::size_t i = 0; i < starts.size(); ++i) {
                const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(starts[i])};
                if (!breaker.Analyse(chars + starts[i], std::size_t(pieceEnd(i) - starts[i]), bits))
                    kind = ByLayout;
            }
        }
        std::vector<qsizetype> rows;
        qsizetype total = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const qsizetype from = starts[i];
            const qsizetype size = pieceEnd(i) - from;
            if (kind == ByBreaker || (starts.size() > 1 && AllKnown(QStringView(lines_.text()).mid(from, size)))) {
                const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(from)};
                rows.push_back(qsizetype(breaker.Rows(chars + from, std::size_t(size), bits, width64)));
            } else {
                rows.push_back(LayoutRows(lines_.text().mid(from, size), font, width));
            }
            total += rows.back();
        }
        if (starts.size() > 1)
            p.longLines[worker].push_back({line, starts, std::move(rows)});
        return total;
    };
    for (std::size_t chunk = p.nextChunk++; chunk + 1 < p.chunkStarts.size() && !p.stop; chunk = p.nextChunk++) {
        for (qsizetype line = p.chunkStarts[chunk]; line < p.chunkStarts[chunk + 1]; ++line) {
            sinceCheck += 16 + (lines_.lineEnd(line) - lines_.lineStart(line));
            if (sinceCheck > 65536) {
                sinceCheck = 0;
                if (p.stop)
                    break;
            }
            p.rows[std::size_t(line)] = count(line);
        }
    }
    const std::lock_guard lock(p.mutex);
    --p.running;
    p.finished.notify_all();
}

bool PlainTextView::collectUntil(Counting& counting, std::chrono::steady_clock::time_point deadline)
{
    ParallelCount& p = *counting.parallel;
    {
        // The workers' writes are seen once `running` is seen at 0.
        std::unique_lock lock(p.mutex);
        const auto done = [&p] { return p.running == 0; };
        if (deadline == std::chrono::steady_clock::time_point::max())
            p.finished.wait(lock, done);
        else if (!p.finished.wait_until(lock, deadline, done))
            return false;
    }
    for (std::thread& worker : p.workers)
        worker.join();
    p.workers.clear();
    for (auto& lines : p.longLines) {
        for (ParallelCount::LongLine& long_ : lines) {
            lines_.keepPieces(long_.line, std::move(long_.starts));
            pieceRows_[long_.line] = std::move(long_.rows);
        }
    }
    for (const qsizetype rows : p.rows)
        counting.rowStarts.push_back(counting.rowStarts.back() + rows);
    counting.nextLine = lineCount();
    counting.parallel.reset();
    return true;
}

bool PlainTextView::countUntil(std::chrono::steady_clock::time_point deadline)
{
    Counting& counting = *counting_;
    if (counting.parallel)
        return collectUntil(counting, deadline);
    const qreal width = counting.width;
    const auto width64 = std::int64_t(std::llround(width * 64));
    const qsizetype lines = lineCount();
    qsizetype sinceCheck = 0;
    for (qsizetype& line = counting.nextLine; line < lines; ++line) {
        const qsizetype rows = rowsOfLine(line, width, width64);
        counting.rowStarts.push_back(counting.rowStarts.back() + rows);
        // The clock is read after a run of lines or characters, not for each.
        sinceCheck += 16 + (lines_.lineEnd(line) - lines_.lineStart(line));
        if (sinceCheck > 65536) {
            sinceCheck = 0;
            if (std::chrono::steady_clock::now() >= deadline) {
                ++line;
                return line >= lines;
            }
        }
    }
    return true;
}

void PlainTextView::finishCounting()
{
    Counting counting = std::move(*counting_);
    stopCounting();
    rowStarts_ = std::move(counting.rowStarts);
    countedWidth_ = counting.width;
    if (counting.ahead)
        return;
    updateScrollBars();
    verticalScrollBar()->setValue(int(std::min<qsizetype>(rowOf(counting.keepAtTop), INT_MAX)));
    viewport()->update();
}

void PlainTextView::countingDone()
{
    const bool ahead = counting_->ahead;
    finishCounting();
    if (ahead)
        return;
    // The count may bring up the vertical scroll bar, which narrows the text
    // and starts a count for the new width; only a count for the width the
    // text ends up at is announced.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    if (!counting_ && rowsValid())
        emit displayLinesCounted();
}

void PlainTextView::stopCounting()
{
    counting_.reset();
    countTimer_.stop();
}

qsizetype PlainTextView::rowsOfLine(qsizetype line, qreal width, std::int64_t width64)
{
    float& bound = widthBounds_[std::size_t(line)];
    if (std::isnan(bound))
        bound = widthBound(lines_.lineText(line));
    // Most lines fit: what they are known to fit in is no wider than the
    // width, and they need breaking no more than laying out.
    if (bound <= width || lines_.lineEnd(line) == lines_.lineStart(line))
        return 1;
    std::uint8_t& kind = lineKinds_[std::size_t(line)];
    if (kind == NotAnalysed)
        kind = analyseLine(line) ? ByBreaker : ByLayout;
    const qsizetype count = lines_.pieceCount(line);
    if (count == 1)
        return rowsOfPiece(lines_.pieceAt(line, 0), kind == ByBreaker, width, width64);
    qsizetype rows = 0;
    std::vector<qsizetype>& pieceRows = pieceRows_[line];
    pieceRows.resize(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Piece piece = lines_.pieceAt(line, i);
        const bool byBreaker =
            kind == ByBreaker || AllKnown(QStringView(lines_.text()).mid(piece.start, piece.end - piece.start));
        pieceRows[std::size_t(i)] = rowsOfPiece(piece, byBreaker, width, width64);
        rows += pieceRows[std::size_t(i)];
    }
    return rows;
}

bool PlainTextView::analyseLine(qsizetype line)
{
    // Each piece is laid out on its own, so it is analysed on its own; in a
    // line with characters the breaker does not know, the pieces without
    // any are still broken by the breaker.
    const char16_t* chars = lines_.chars();
    bool known = true;
    for (qsizetype i = 0, count = lines_.pieceCount(line); i < count; ++i) {
        const Piece piece = lines_.pieceAt(line, i);
        const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(piece.start)};
        if (!breaker_->Analyse(chars + piece.start, std::size_t(piece.end - piece.start), bits))
            known = false;
    }
    return known;
}

qsizetype PlainTextView::rowsOfPiece(const Piece& piece, bool byBreaker, qreal width, std::int64_t width64)
{
    // Our own breaker breaks exactly where the layout would, for the text it
    // knows; any other piece goes to the layout.
    if (byBreaker) {
        const char16_t* chars = lines_.chars() + piece.start;
        const BreakBits bits{breakBits_.data(), runBits_.data(), std::size_t(piece.start)};
        return qsizetype(breaker_->Rows(chars, std::size_t(piece.end - piece.start), bits, width64));
    }
    // At the width counted for, which with a count made ahead is not the view's.
    return layoutRows(piece, width);
}

void PlainTextView::ensureMeasures()
{
    if (breaker_)
        return;
    glyphs_ = std::make_unique<GlyphTable>(font());
    breaker_ = std::make_unique<WrapBreaker>(glyphs_->measures());
    // Every advance a width bound may look up, measured here, so that
    // workers only read them and never call the font metrics.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (Measurable(char16_t(c)))
            advance(char16_t(c));
    }
}

float PlainTextView::advance(char16_t c)
{
    if (advances_.empty())
        advances_.assign(0x10000, -1.0f);
    float& known = advances_[c];
    if (known < 0)
        known = float(metrics_.horizontalAdvance(QChar(c)));
    return known;
}

qreal PlainTextView::nextTabStop(qreal x) const { return (std::floor(x / tabStop_) + 1) * tabStop_; }

float PlainTextView::widthBound(QStringView line)
{
    if (line.size() > TextLines::kPieceChars)
        return kUnknown;
    // Exact for the characters the line breaker knows: no check the layout
    // makes on the line (a word's end plus its last glyph's overhang) goes
    // past the widest of these.
    const GlyphMeasures& measures = glyphs_->measures();
    std::int64_t at = 0;
    std::int64_t widest = 0;
    bool known = true;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        const std::int32_t advance = measures.advance[c];
        if (advance < 0) [[unlikely]] {
            if (advance != kTabAdvance) {
                known = false;
                break;
            }
            at = (at / measures.tabStop + 1) * measures.tabStop;
            continue;
        }
        at += advance;
        if (!IsWordSpace(c))
            widest = std::max(widest, at + measures.overhang[c]);
    }
    if (known)
        return float(double(widest) / 64);
    qreal x = 0;
    for (const QChar ch : line) {
        const char16_t c = ch.unicode();
        if (!Measurable(c))
            return kUnknown;
        x = c == u'\t' ? nextTabStop(x * kSlack + lineHeight_) : x + advance(c);
    }
    return float(x * kSlack + lineHeight_);
}

qreal PlainTextView::estimateWidth(QStringView line)
{
    qreal x = 0;
    for (const QChar ch : line)
        x = ch == u'\t' ? nextTabStop(x) : x + advance(ch.unicode());
    return x;
}

PlainTextView::Row PlainTextView::rowAt(qsizetype row)
{
    ensureRows();
    row = std::clamp<qsizetype>(row, 0, rowStarts_.back() - 1);
    const qsizetype line = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), row) - rowStarts_.begin() - 1;
    qsizetype within = row - rowStarts_[std::size_t(line)];
    qsizetype index = 0;
    if (const auto it = pieceRows_.find(line); it != pieceRows_.end()) {
        const std::vector<qsizetype>& rows = it->second;
        while (std::size_t(index) + 1 < rows.size() && within >= rows[std::size_t(index)])
            within -= rows[std::size_t(index++)];
    }
    return {line, lines_.pieceAt(line, index), int(within)};
}

qsizetype PlainTextView::rowOf(qsizetype position)
{
    const qsizetype line = lines_.lineOf(position);
    if (!wrap_)
        return line;
    ensureRows();
    qsizetype row = rowStarts_[std::size_t(line)];
    if (rowStarts_[std::size_t(line) + 1] - row == 1 || position == lines_.lineStart(line))
        return row;
    const Piece piece = lines_.pieceOf(line, position);
    if (const auto it = pieceRows_.find(line); it != pieceRows_.end()) {
        for (qsizetype i = 0; i < piece.index; ++i)
            row += it->second[std::size_t(i)];
    }
    const auto layout = layOut(piece, false);
    return row + std::max(0, layout->lineForTextPosition(int(position - piece.start)).lineNumber());
}

qsizetype PlainTextView::positionAt(qsizetype row, qreal x)
{
    if (wrap_) {
        const Row at = rowAt(row);
        if (at.piece.start == at.piece.end)
            return at.piece.start;
        // Right to left, the layout may answer with a place on the row
        // before; and the end of a row that wraps shows on the next row.
        const auto layout = layOut(at.piece, false);
        const QTextLine line = layout->lineAt(at.lineInPiece);
        const qsizetype first = at.piece.start + line.textStart();
        qsizetype last = first + line.textLength();
        if (last < lines_.lineEnd(at.line) && last > first)
            --last;
        qsizetype position = std::clamp<qsizetype>(at.piece.start + line.xToCursor(x), first, last);
        if (position > first && lines_.text().at(position).isLowSurrogate())
            --position;
        return position;
    }
    const qsizetype line = std::clamp<qsizetype>(row, 0, lineCount() - 1);
    const qsizetype count = lines_.pieceCount(line);
    qsizetype index = 0;
    while (index + 1 < count && pieceX(line, index + 1) <= x)
        ++index;
    const Piece piece = lines_.pieceAt(line, index);
    if (piece.start == piece.end)
        return piece.start;
    return piece.start + layOut(piece, false)->lineAt(0).xToCursor(x - pieceX(line, index));
}

qsizetype PlainTextView::positionAtPoint(QPoint point)
{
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
    return (wrap_ ? 0 : pieceX(line, piece.index)) + layout->lineForTextPosition(at).cursorToX(at);
}

qsizetype PlainTextView::rowStartPosition(qsizetype row)
{
    if (!wrap_)
        return lines_.lineStart(row);
    const Row at = rowAt(row);
    if (at.lineInPiece == 0)
        return at.piece.start;
    return at.piece.start + layOut(at.piece, false)->lineAt(at.lineInPiece).textStart();
}

qsizetype PlainTextView::rowEndPosition(qsizetype row)
{
    if (!wrap_)
        return lines_.lineEnd(row);
    const Row at = rowAt(row);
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
        if (caret_.keptX() < 0)
            caret_.keepX(caretX(position));
        const qsizetype step = page ? visibleRows() : 1;
        const qsizetype row = rowOf(position) + (up ? -step : step);
        if (page) {
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(int(std::clamp<qsizetype>(bar->value() + (up ? -step : step), 0, bar->maximum())));
        }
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
    return position;
}

// ---- Keeping the view in step ----

void PlainTextView::relayout(qsizetype keepAtTop)
{
    if (wrap_ && !rowsValid()) {
        startCounting(keepAtTop);
        if (countUntil(std::chrono::steady_clock::now() + kFirstSlice)) {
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
    const qsizetype top = lines_.lineStart(topLine());
    stopCounting();
    metrics_ = QFontMetricsF(font());
    lineHeight_ = std::max(1, int(std::ceil(metrics_.height())));
    tabStop_ = std::max<qreal>(1, FirstTabStop(font()));
    Release(advances_);
    Release(widthBounds_);
    stopCounting();
    breaker_.reset();
    glyphs_.reset();
    countedWidth_ = -1;
    pieceX_.clear();
    pieceRows_.clear();
    widest_ = estimateWidth(lines_.lineText(lines_.longestLine()));
    relayout(top);
}

void PlainTextView::updateScrollBars()
{
    const qsizetype visible = visibleRows();
    QScrollBar* vertical = verticalScrollBar();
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
    horizontal->setSingleStep(std::max(1, 2 * QFontMetrics(font()).averageCharWidth()));
}

void PlainTextView::ensureCaretVisible()
{
    QScrollBar* vertical = verticalScrollBar();
    const qsizetype row = rowOf(caret_.position());
    const qsizetype visible = visibleRows();
    if (row < vertical->value())
        vertical->setValue(int(row));
    else if (row >= vertical->value() + visible)
        vertical->setValue(int(row - visible + 1));
    if (wrap_)
        return;

    const qreal x = caretX(caret_.position());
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
        for (qsizetype line = top; line < lineCount() && y < height; ++line, y += lineHeight_) {
            if (y + lineHeight_ <= clip.top() || y > clip.bottom())
                continue;
            const qsizetype count = lines_.pieceCount(line);
            for (qsizetype i = 0; i < count; ++i) {
                const qreal x = left + pieceX(line, i);
                if (x > clip.right())
                    break;
                if (i + 1 < count && left + pieceX(line, i + 1) < clip.left())
                    continue;
                const qreal width = drawPiece(painter, lines_.pieceAt(line, i), line, QPointF(x, y), clip);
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

    if (counting_) {
        paintWhileCounting(painter, clip);
        return;
    }
    ensureRows();
    const Row first = rowAt(top);
    qreal y = kMargin + qreal(rowStarts_[std::size_t(first.line)] - top) * lineHeight_;
    for (qsizetype line = first.line; line < lineCount() && y < height; ++line) {
        const qsizetype count = lines_.pieceCount(line);
        const auto pieceRows = count > 1 ? pieceRows_.find(line) : pieceRows_.end();
        for (qsizetype i = 0; i < count && y < height; ++i) {
            const qsizetype rows = pieceRows != pieceRows_.end()
                                       ? pieceRows->second[std::size_t(i)]
                                       : rowStarts_[std::size_t(line) + 1] - rowStarts_[std::size_t(line)];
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
    for (qsizetype line = lines_.lineOf(counting_->keepAtTop); line < lineCount() && y < height; ++line) {
        const qsizetype count = lines_.pieceCount(line);
        for (qsizetype i = 0; i < count && y < height; ++i) {
            const Piece piece = lines_.pieceAt(line, i);
            drawPiece(painter, piece, line, QPointF(kMargin, y), clip);
            y += qreal(piece.start == piece.end ? 1 : layOut(piece, false)->lineCount()) * lineHeight_;
        }
    }
}

qreal PlainTextView::drawPiece(QPainter& painter, const Piece& piece, qsizetype line, QPointF origin, const QRect& clip)
{
    const qsizetype from = caret_.selectionStart();
    const qsizetype to = caret_.selectionEnd();
    const qsizetype position = caret_.position();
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
        const qreal x = last.cursorToX(int(piece.end - piece.start));
        painter.fillRect(QRectF(origin + QPointF(x, last.y()), QSizeF(metrics_.horizontalAdvance(u' '), lineHeight_)),
                         palette().highlight());
    }
    if (caretHere)
        layout->drawCursor(&painter, origin, int(position - piece.start), 1);
    return layout->lineAt(0).horizontalAdvance();
}

void PlainTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (wrap_ && (counting_ ? counting_->width != wrapWidth() : countedWidth_ != wrapWidth())) {
        const qsizetype top = counting_ ? counting_->keepAtTop : lines_.lineStart(topLine());
        stopCounting();
        relayout(top);
    } else if (!wrap_ || !counting_) {
        updateScrollBars();
    }
    if (!wrap_ && counting_ && counting_->width != wrapWidth()) {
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

void PlainTextView::keyPressEvent(QKeyEvent* event)
{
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
        if (!vertical)
            caret_.forgetX();
        moveCaret(moved(entry.move, entry.mode), entry.mode);
        return;
    }
    event->ignore();
}

void PlainTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    caret_.forgetX();
    selecting_ = true;
    dragPoint_ = event->position().toPoint();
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
    const auto [from, to] = caret_.wordAround(positionAtPoint(event->position().toPoint()));
    caret_.forgetX();
    caret_.moveTo(from, false);
    moveCaret(to, KeepAnchor);
}

void PlainTextView::dragTo()
{
    // One display line and a few characters at a time, however far away the mouse is.
    QPoint point = dragPoint_;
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
        if (counting_ && countUntil(std::chrono::steady_clock::now() + kSlice))
            countingDone();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

} // namespace sveltra
