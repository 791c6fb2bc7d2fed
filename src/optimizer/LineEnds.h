#pragma once
// Which bytes end the lines of a result. The rules write every line end as
// CR LF (the window's choice); the command line may instead give a file back
// the line ends it came with, and nothing at the end that it did not have.

#include "files/PieceSink.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace sveltra {

// What the command line's --line-ends asks for.
enum class LineEnds {
    Crlf,  // every line end CR LF, and joined text ends with " " CR LF: the window's bytes
    Auto,  // the file's own line end (LineEndCensus), nothing the file did not end with
    Lf,    // as Auto, but always LF
};

// The line end a result is written with.
enum class LineEndStyle { CrLf, Lf, Cr };

// What a result's line ends depend on in its input.
struct LineEndFacts {
    LineEndStyle style = LineEndStyle::Lf;
    bool endsWithLineEnd = false;  // the input's last byte is a CR or LF
};

// Looks at an input's line ends, a stretch at a time, in order. The style
// is CR LF when every line end is CR LF, CR when every one is a lone CR, and
// LF otherwise: for LF files, for files that mix kinds (LF is the shortest,
// so no result outgrows its input, and every browser reads it alike) and for
// files without any line end. Linear; sixteen bytes at a time where the
// machine allows, and it can stop as soon as the answer is LF.
class LineEndCensus {
public:
    void See(std::string_view stretch);
    // Nothing that follows can change the style any more: it is LF.
    bool Decided() const { return loneLf_ || (crLf_ && loneCr_); }
    // `endsWithLineEnd` only when every stretch has been seen.
    LineEndFacts Facts() const;

private:
    bool pendingCr_ = false;  // the last stretch ended with a CR; its LF may follow
    bool lastWasLineEnd_ = false;
    bool crLf_ = false, loneLf_ = false, loneCr_ = false;
};

// The facts of a whole input for `choice` (not Crlf).
LineEndFacts LineEndFactsOf(std::string_view input, LineEnds choice);

// In place on the result of the rules (every line end CR LF, every CR part
// of one): each CR LF becomes the style's line end. A result of the join
// action (`joined`; it ends with the last line's space and CR LF) ends with
// the style's line end instead when the input ended with a line end, and with
// neither otherwise; any other result loses its last line end when the input
// had none at its end. So no line grows, and no result outgrows its input.
void FitLineEnds(std::string& result, const LineEndFacts& facts, bool joined);

// FitLineEnds for a result that is not joined and comes in pieces, in order:
// each piece goes on to `sink` with its line ends fitted; the last line end
// seen is held until the next piece or Finish shows whether it is the last.
class LineEndFitter {
public:
    LineEndFitter(const LineEndFacts& facts, PieceSink sink) : facts_(facts), sink_(std::move(sink)) {}
    void Piece(std::string_view piece);
    void Finish();

private:
    LineEndFacts facts_;
    PieceSink sink_;
    std::string buffer_;
    std::string carry_;  // a held last line end, or a CR cut from its LF
};

} // namespace sveltra
