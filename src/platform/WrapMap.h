#pragma once
// Display lines of a text with wrapping on: how many each line takes at a
// width, counted once per width and font and kept, so that finding a display
// line or the line it belongs to lays nothing out. Lines are counted by our
// own line breaker where it knows every character, by Qt's layout otherwise.

#include "platform/TextLines.h"
#include "platform/WrapBreaker.h"

#include <QFont>
#include <QFontMetricsF>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sveltra {

class GlyphTable;

class WrapMap {
public:
    // A display line: its piece and its line in that piece's layout.
    struct Row {
        qsizetype line = 0;
        TextLines::Piece piece;
        int lineInPiece = 0;
    };

    // `lines` outlives the map and changes only while no count is under way.
    explicit WrapMap(TextLines& lines);
    ~WrapMap();
    WrapMap(const WrapMap&) = delete;
    WrapMap& operator=(const WrapMap&) = delete;

    // The font the text is laid out in, and the height of a display line;
    // what was counted in another font is forgotten.
    void setFont(const QFont& font, int lineHeight);
    // Forgets what was known of the text before it was replaced.
    void forgetText();

    // Counting display lines for `width`, a slice at a time: one slice of it
    // until `deadline`, true when it is done. From a few hundred thousand
    // characters on, worker threads count, chunk by chunk, and a slice only
    // waits for them; they read the text and its index until the count is
    // finished or stopped.
    void startCounting(qreal width);
    bool countUntil(std::chrono::steady_clock::time_point deadline);
    // The count done becomes the map.
    void finishCounting();
    void stopCounting();
    bool counting() const { return counting_.has_value(); }
    qreal countingWidth() const { return counting_->width; }

    // The map as last counted: valid for a width when counted at that width
    // for every line of the present text.
    bool countedFor(qreal width) const { return countedWidth_ == width && complete(); }
    qreal countedWidth() const { return countedWidth_; }
    bool complete() const { return rowStarts_.size() == std::size_t(lines_.lineCount()) + 1; }
    qsizetype rowCount() const { return rowStarts_.back(); }
    qsizetype firstRow(qsizetype line) const { return rowStarts_[std::size_t(line)]; }
    qsizetype rowsOfLine(qsizetype line) const
    {
        return rowStarts_[std::size_t(line) + 1] - rowStarts_[std::size_t(line)];
    }
    // The line whose display lines include `row`; the last line for a row past the end.
    qsizetype lineOfRow(qsizetype row) const;
    // The display lines of a piece of `line`, and those of its pieces before the `index`th.
    qsizetype rowsOfPiece(qsizetype line, qsizetype index) const;
    qsizetype rowsBeforePiece(qsizetype line, qsizetype index) const;
    // Display line `row`, kept within the text.
    Row rowAt(qsizetype row);

    // A character's advance in the font, measured on first use.
    float advance(char16_t c);
    // A line's width without wrapping, from its characters' advances alone.
    qreal estimateWidth(QStringView line);

private:
    struct ParallelCount;
    struct Counting {
        qreal width = 0;
        qsizetype nextLine = 0;
        std::vector<qsizetype> rowStarts{0};
        std::unique_ptr<ParallelCount> parallel; // its workers are joined when it goes
    };

    void startParallel(Counting& counting);
    void countChunks(ParallelCount& parallel, std::size_t worker, qreal width, const QFont& font);
    bool collectUntil(Counting& counting, std::chrono::steady_clock::time_point deadline);
    qsizetype countLine(qsizetype line, qreal width, std::int64_t width64);
    qsizetype countPiece(const TextLines::Piece& piece, bool byBreaker, qreal width, std::int64_t width64);
    bool analyseLine(qsizetype line);
    void ensureMeasures();
    qreal nextTabStop(qreal x) const;
    float widthBound(QStringView line);

    TextLines& lines_;
    QFont font_;
    QFontMetricsF metrics_{font_};
    int lineHeight_ = 1;
    qreal tabStop_ = 80;
    std::vector<float> advances_; // per UTF-16 code, -1 until measured
    std::vector<float> widthBounds_; // per line, a width it surely fits in; NaN until measured, infinite when unknown
    std::vector<qsizetype> rowStarts_; // first display line of each line, then the total
    std::unordered_map<qsizetype, std::vector<qsizetype>> pieceRows_; // per line in pieces, per piece
    qreal countedWidth_ = -1;

    std::unique_ptr<GlyphTable> glyphs_;
    std::unique_ptr<WrapBreaker> breaker_;
    // Where lines may break, found once per text, whatever the width.
    enum LineKind : std::uint8_t { NotAnalysed, ByBreaker, ByLayout };
    std::vector<std::uint8_t> lineKinds_;
    std::vector<std::uint64_t> breakBits_;
    std::vector<std::uint64_t> runBits_;

    std::optional<Counting> counting_; // last, so its workers are joined before the rest goes
};

} // namespace sveltra
