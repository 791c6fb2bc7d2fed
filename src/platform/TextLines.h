#pragma once
// A large plain text held once, with an index of where its lines start and
// of the pieces its long lines are laid out in. Knows nothing of fonts or
// widgets: positions and lines only.

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace sveltra {

class TextLines {
public:
    // The most characters of a line laid out at once: a longer line is cut
    // into pieces of at most this many.
    static constexpr qsizetype kPieceChars = 4096;

    // A stretch of one line laid out on its own: the whole line, or the
    // `index`th piece of a long one.
    struct Piece {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype index = 0;
    };

    // Replaces the text. LF, CR LF, a lone CR, U+2028 and U+2029 each end a
    // line; the text held joins its lines with LF. Hand the text over with
    // std::move: it is reworked in place.
    void setText(QString text);

    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }
    const char16_t* chars() const { return reinterpret_cast<const char16_t*>(text_.constData()); }

    // Lines, breaks not included; an empty text is one empty line.
    qsizetype lineCount() const { return qsizetype(starts_.size()); }
    qsizetype lineStart(qsizetype line) const { return starts_[std::size_t(line)]; }
    qsizetype lineEnd(qsizetype line) const
    {
        return line + 1 < lineCount() ? starts_[std::size_t(line + 1)] - 1 : text_.size();
    }
    QStringView lineText(qsizetype line) const
    {
        return QStringView(text_).mid(lineStart(line), lineEnd(line) - lineStart(line));
    }
    // The line a position is on; a line's end, where its break stands, is on it.
    qsizetype lineOf(qsizetype position) const
    {
        return std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin() - 1;
    }
    // The first line that starts at `position` or after; lineCount() when none.
    qsizetype lineFrom(qsizetype position) const
    {
        return std::lower_bound(starts_.begin(), starts_.end(), position) - starts_.begin();
    }
    // The first of the longest lines.
    qsizetype longestLine() const { return longestLine_; }

    // Pieces of a line, found on first use and kept for the text.
    qsizetype pieceCount(qsizetype line);
    Piece pieceAt(qsizetype line, qsizetype index);
    Piece pieceOf(qsizetype line, qsizetype position);
    // Where the pieces of the line from `start` to `end` start, appended to
    // `starts`; touches nothing held, so any thread may ask.
    void cutIntoPieces(qsizetype start, qsizetype end, std::vector<qsizetype>& starts) const;
    // Piece starts cut elsewhere, kept unless the line's are known already.
    void keepPieces(qsizetype line, std::vector<qsizetype>&& starts);

private:
    // The piece starts of a line longer than one piece, null for any other.
    const std::vector<qsizetype>* piecesOf(qsizetype line);

    // Read through const access only: a detach while workers count would
    // leave them reading a buffer another copy may free.
    QString text_;
    std::vector<qsizetype> starts_{0};
    qsizetype longestLine_ = 0;
    // Not read by other threads, so it may grow while workers count.
    std::unordered_map<qsizetype, std::vector<qsizetype>> pieces_;
};

} // namespace sveltra
