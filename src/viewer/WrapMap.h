#pragma once
// Display lines of a text with wrapping on: how many each line takes at a
// width, counted once per width and font and kept, so that finding a display
// line or the line it belongs to lays nothing out. Lines are counted by our
// own line breaker where it knows every character, by the toolkit's layout
// otherwise. Plain C++: the font is known through a TextMeasure.

#include "viewer/TextLines.h"
#include "viewer/TextMeasure.h"
#include "viewer/WrapBreaker.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sveltra {

class WrapMap {
public:
    // A display line: its piece and its line in that piece's layout.
    struct Row {
        TextPosition line = 0;
        TextLines::Piece piece;
        int lineInPiece = 0;
    };

    // `lines` outlives the map and changes only while no count is under way.
    explicit WrapMap(TextLines& lines);
    ~WrapMap();
    WrapMap(const WrapMap&) = delete;
    WrapMap& operator=(const WrapMap&) = delete;

    // The measure of the font the text is laid out in, and the height of a
    // display line; what was counted in another font is forgotten.
    void setMeasure(std::unique_ptr<TextMeasure> measure, int lineHeight);
    TextMeasure& measure() { return *measure_; }
    // Forgets what was known of the text before it was replaced.
    void forgetText();

    // Counting display lines for `width`, a slice at a time: one slice of it
    // until `deadline`, true when it is done. From a few hundred thousand
    // characters on, worker threads count, chunk by chunk, and a slice only
    // waits for them; they read the text and its index until the count is
    // finished or stopped.
    void startCounting(double width);
    bool countUntil(std::chrono::steady_clock::time_point deadline);
    // The count done becomes the map.
    void finishCounting();
    void stopCounting();
    bool counting() const { return counting_.has_value(); }
    double countingWidth() const { return counting_->width; }

    // The map as last counted: valid for a width when counted at that width
    // for every line of the present text.
    bool countedFor(double width) const { return countedWidth_ == width && complete(); }
    double countedWidth() const { return countedWidth_; }
    bool complete() const { return rowStarts_.size() == std::size_t(lines_.lineCount()) + 1; }
    TextPosition rowCount() const { return rowStarts_.back(); }
    TextPosition firstRow(TextPosition line) const { return rowStarts_[std::size_t(line)]; }
    TextPosition rowsOfLine(TextPosition line) const
    {
        return rowStarts_[std::size_t(line) + 1] - rowStarts_[std::size_t(line)];
    }
    // The line whose display lines include `row`; the last line for a row past the end.
    TextPosition lineOfRow(TextPosition row) const;
    // The display lines of a piece of `line`, and those of its pieces before the `index`th.
    TextPosition rowsOfPiece(TextPosition line, TextPosition index) const;
    TextPosition rowsBeforePiece(TextPosition line, TextPosition index) const;
    // Display line `row`, kept within the text.
    Row rowAt(TextPosition row);

    // A character's advance in the font, measured on first use.
    float advance(char16_t c);
    // A line's width without wrapping, from its characters' advances alone.
    double estimateWidth(std::u16string_view line);

private:
    struct ParallelCount;
    struct Counting {
        double width = 0;
        TextPosition nextLine = 0;
        std::vector<TextPosition> rowStarts{0};
        std::unique_ptr<ParallelCount> parallel; // its workers are joined when it goes
    };

    void startParallel(Counting& counting);
    void countChunks(ParallelCount& parallel, std::size_t worker, double width, TextMeasure& measure);
    bool collectUntil(Counting& counting, std::chrono::steady_clock::time_point deadline);
    TextPosition countLine(TextPosition line, double width, std::int64_t width64);
    TextPosition countPiece(const TextLines::Piece& piece, bool byBreaker, double width, std::int64_t width64);
    bool analyseLine(TextPosition line);
    void ensureMeasures();
    double nextTabStop(double x) const;
    float widthBound(std::u16string_view line);

    TextLines& lines_;
    std::unique_ptr<TextMeasure> measure_;
    int lineHeight_ = 1;
    double tabStop_ = 80;
    std::vector<float> advances_; // per UTF-16 code, -1 until measured
    std::vector<float> widthBounds_; // per line, a width it surely fits in; NaN until measured, infinite when unknown
    std::vector<TextPosition> rowStarts_; // first display line of each line, then the total
    std::unordered_map<TextPosition, std::vector<TextPosition>> pieceRows_; // per line in pieces, per piece
    double countedWidth_ = -1;

    const GlyphMeasures* glyphs_ = nullptr;
    std::unique_ptr<WrapBreaker> breaker_;
    // Where lines may break, found once per text, whatever the width.
    enum LineKind : std::uint8_t { NotAnalysed, ByBreaker, ByLayout };
    std::vector<std::uint8_t> lineKinds_;
    std::vector<std::uint64_t> breakBits_;
    std::vector<std::uint64_t> runBits_;

    std::optional<Counting> counting_; // last, so its workers are joined before the rest goes
};

} // namespace sveltra
