#pragma once
// The text of the Windows text view and its display lines: the text held
// once with an index of its lines, each line's width from per-character
// advances, and with wrapping on how many display lines each line takes at
// a width, counted a slice at a time so that a large text never holds the
// window up. Knows no window; the view hands it the font's advances.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sveltra::win32 {

class TextViewLayout {
public:
    // A line longer than this is laid out in pieces of at most this many
    // characters, each starting a display line of its own when wrapping.
    static constexpr std::size_t kPieceChars = 4096;

    // A display line: the stretch [start, end) of text line `line`, the
    // `sub`th display line of it.
    struct Row {
        std::size_t line = 0;
        std::size_t sub = 0;
        std::size_t start = 0;
        std::size_t end = 0;
    };

    // The advance of every UTF-16 code in pixels, and the width of a tab
    // stop; the table outlives the layout's use of it.
    void SetAdvances(const std::vector<int>* advances, int tabStop);

    // Replaces the text: LF, CR LF and a lone CR each end a line; the text
    // held joins its lines with LF.
    void SetText(std::u16string text);
    const std::u16string& Text() const { return text_; }

    std::size_t LineCount() const { return starts_.size(); }
    std::size_t LineStart(std::size_t line) const { return starts_[line]; }
    std::size_t LineEnd(std::size_t line) const
    {
        return line + 1 < starts_.size() ? starts_[line + 1] - 1 : text_.size();
    }
    std::u16string_view LineText(std::size_t line) const
    {
        return std::u16string_view(text_).substr(LineStart(line), LineEnd(line) - LineStart(line));
    }
    std::size_t LineOf(std::size_t position) const;
    // The widest line without wrapping, in pixels.
    std::int64_t WidestLine() const { return widest_; }

    // The x after the characters [start, end) of a line, from `x` at
    // `start`; a tab reaches the next stop counted from x = 0.
    std::int64_t Extend(std::int64_t x, std::size_t start, std::size_t end) const;
    // The position in [start, end) whose left edge is nearest to `target`,
    // the characters measured from `x` at `start` as Extend() does.
    std::size_t PositionAt(std::int64_t x, std::size_t start, std::size_t end, std::int64_t target) const;
    std::int64_t LineWidth(std::size_t line) const { return widths_[line]; }
    // Without wrapping: the x of a position from its line's start, and the
    // position nearest to x on `line`; a long line's pieces are measured
    // once, so neither walks the whole line again.
    std::int64_t XInLine(std::size_t line, std::size_t position);
    std::size_t PositionInLine(std::size_t line, std::int64_t x);

    // Wrapping at `width` pixels. The display lines of a line are found on
    // demand; their count over the whole text is made by CountUntil, a slice
    // at a time, and is known once Counted().
    void SetWrapWidth(std::int64_t width);
    std::int64_t WrapWidth() const { return wrapWidth_; }
    bool CountUntil(std::chrono::steady_clock::time_point deadline);
    bool Counted() const { return firstRows_.size() == starts_.size() + 1; }
    std::size_t RowCount() const { return firstRows_.back(); }
    std::size_t FirstRow(std::size_t line) const { return firstRows_[line]; }
    // The line a display line belongs to, once counted.
    std::size_t LineOfRow(std::size_t row) const;

    // Display lines of one line at the wrap width, counted or not.
    std::size_t RowsOf(std::size_t line);
    Row RowAt(std::size_t line, std::size_t sub);
    // The display line a position is on; a position where a line wraps is on
    // the display line it starts.
    Row RowOf(std::size_t position);

private:
    int Advance(char16_t c) const { return (*advances_)[c]; }
    // Display line starts of the stretch [start, end), appended to `rows`.
    void BreakStretch(std::size_t start, std::size_t end, std::vector<std::size_t>& rows);
    const std::vector<std::size_t>& RowStarts(std::size_t line);
    void ForgetRows();

    std::u16string text_;
    std::vector<std::size_t> starts_{0};
    std::vector<std::int64_t> widths_{0}; // per line, without wrapping
    std::int64_t widest_ = 0;
    // Of lines longer than a piece: where their pieces start, and the x of
    // each start without wrapping.
    struct Pieces {
        std::vector<std::size_t> starts;
        std::vector<std::int64_t> xs;
    };
    const Pieces& PiecesOf(std::size_t line);
    std::unordered_map<std::size_t, Pieces> pieces_;

    const std::vector<int>* advances_ = nullptr;
    int tabStop_ = 64;

    std::int64_t wrapWidth_ = -1;
    std::vector<std::size_t> firstRows_{0}; // per counted line its first display line, then the total
    // The display line starts of lines that take more than one, as found.
    std::unordered_map<std::size_t, std::vector<std::size_t>> rowStarts_;
    std::vector<std::uint32_t> breaks_;
    std::vector<std::uint32_t> runs_;
};

} // namespace sveltra::win32
