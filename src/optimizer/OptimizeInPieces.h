#pragma once
// Optimizing a large text a piece at a time, so that the first pieces of the
// result can be on their way to disk while the rest is still worked on.

#include "optimizer/ActionFlags.h"
#include "optimizer/LineEnds.h"
#include "files/PieceSink.h"
#include "files/SystemFiles.h"

#include <cstddef>
#include <cstdint>

namespace sveltra {

// Where the bytes to optimize come from: they are read a piece at a time.
class PieceInput {
public:
    virtual ~PieceInput() = default;
    virtual std::uint64_t Size() const = 0;
    // Fills to[0, size) with the bytes from `offset` on, or raises. Called
    // from several threads at once (the piece helpers and the caller), so it
    // keeps no position of its own.
    virtual void ReadAt(std::uint64_t offset, char* to, std::size_t size) = 0;
};

// Bytes [offset, offset + size) of an open file, read through its
// handle, which the caller keeps open meanwhile.
class DescriptorInput : public PieceInput {
public:
    DescriptorInput(os::HandleRef file, std::uint64_t offset, std::uint64_t size)
        : file_(file), offset_(offset), size_(size)
    {
    }
    std::uint64_t Size() const override { return size_; }
    void ReadAt(std::uint64_t offset, char* to, std::size_t size) override;

private:
    os::HandleRef file_;
    std::uint64_t offset_;
    std::uint64_t size_;
};

// Small enough that the disk starts early and the last piece is short, large
// enough that the calls per piece do not count.
constexpr std::size_t kPieceSize = std::size_t{4} << 20;
// Pieces worked on at once beside the thread that writes them out; on two
// cores more did not pay.
constexpr unsigned kPieceHelpers = 2;

// Hands the result of OptimizeBytes(text, flags) to `sink` in pieces, in
// order; joined, they are exactly that result. The text is cut after a line
// feed every `pieceSize` bytes or so. A comment still open at the end of a
// piece holds its line and what follows back until its closer comes; with
// the join action the result comes as one piece. Up to `helpers` pieces are
// worked on at once on threads of their own; the sink is called on this one.
void OptimizeBytesInPieces(PieceInput& input, ActionFlags flags, std::size_t pieceSize, const PieceSink& sink,
                           unsigned helpers = 0);

// The result of OptimizeText(fileBytes, flags) in pieces as above, the text
// read a piece at a time, on both cores; a file in UTF-16 or UTF-32 is read
// and optimized whole, and comes as one piece. Line ends other than CR LF
// are fitted as OptimizeTextKeeping fits them (KeepingRules.h); for Auto the
// input's line ends are looked at first, which reads it through once unless
// an early line end already shows the file is no CR LF or CR file.
void OptimizeTextInPieces(PieceInput& input, ActionFlags flags, const PieceSink& sink,
                          LineEnds ends = LineEnds::Crlf);

} // namespace sveltra
