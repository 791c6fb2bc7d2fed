#pragma once
// A large plain text held once, with an index of where its lines start and
// of the pieces its long lines are laid out in. Knows nothing of fonts or
// widgets: positions and lines only. Plain C++.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sveltra {

// A position in a text, in UTF-16 code units; signed, so that steps before
// the start can be told, and as wide as the toolkits' own sizes.
using TextPosition = long long;

class TextLines {
public:
    // The most characters of a line laid out at once: a longer line is cut
    // into pieces of at most this many.
    static constexpr TextPosition kPieceChars = 4096;

    // A stretch of one line laid out on its own: the whole line, or the
    // `index`th piece of a long one.
    struct Piece {
        TextPosition start = 0;
        TextPosition end = 0;
        TextPosition index = 0;
    };

    // Replaces the text. LF, CR LF, a lone CR, U+2028 and U+2029 each end a
    // line; the text held joins its lines with LF. Hand the text over with
    // std::move: it is reworked in place.
    void setText(std::u16string text);

    const std::u16string& text() const { return text_; }
    TextPosition size() const { return TextPosition(text_.size()); }
    const char16_t* chars() const { return text_.data(); }

    // Lines, breaks not included; an empty text is one empty line.
    TextPosition lineCount() const { return TextPosition(starts_.size()); }
    TextPosition lineStart(TextPosition line) const { return starts_[std::size_t(line)]; }
    TextPosition lineEnd(TextPosition line) const
    {
        return line + 1 < lineCount() ? starts_[std::size_t(line + 1)] - 1 : size();
    }
    std::u16string_view lineText(TextPosition line) const { return span(lineStart(line), lineEnd(line)); }
    std::u16string_view span(TextPosition start, TextPosition end) const
    {
        return std::u16string_view(text_).substr(std::size_t(start), std::size_t(end - start));
    }
    // The line a position is on; a line's end, where its break stands, is on it.
    TextPosition lineOf(TextPosition position) const
    {
        return std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin() - 1;
    }
    // The first line that starts at `position` or after; lineCount() when none.
    TextPosition lineFrom(TextPosition position) const
    {
        return std::lower_bound(starts_.begin(), starts_.end(), position) - starts_.begin();
    }
    // The first of the longest lines.
    TextPosition longestLine() const { return longestLine_; }

    // Pieces of a line, found on first use and kept for the text.
    TextPosition pieceCount(TextPosition line);
    Piece pieceAt(TextPosition line, TextPosition index);
    Piece pieceOf(TextPosition line, TextPosition position);
    // Where the pieces of the line from `start` to `end` start, appended to
    // `starts`; touches nothing held, so any thread may ask.
    void cutIntoPieces(TextPosition start, TextPosition end, std::vector<TextPosition>& starts) const;
    // Piece starts cut elsewhere, kept unless the line's are known already.
    void keepPieces(TextPosition line, std::vector<TextPosition>&& starts);

private:
    // The piece starts of a line longer than one piece, null for any other.
    const std::vector<TextPosition>* piecesOf(TextPosition line);

    // Not changed while workers count: they read it from their threads.
    std::u16string text_;
    std::vector<TextPosition> starts_{0};
    TextPosition longestLine_ = 0;
    // Not read by other threads, so it may grow while workers count.
    std::unordered_map<TextPosition, std::vector<TextPosition>> pieces_;
};

} // namespace sveltra
