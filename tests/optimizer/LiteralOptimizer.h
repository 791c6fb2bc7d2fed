#pragma once
// A deliberately literal, slow optimizer: a list of lines, whole-text copies,
// repeated replacement passes and the comment loop, step by step as the rules
// read, with the text rules and the line list they are written in. The real
// optimizer must give the same bytes on every input.

#include "optimizer/ActionFlags.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sveltra::literal {

using Lines = std::vector<std::string>;

// 1-based position of the leftmost occurrence of `pattern` in `text`.
// 0 when there is none, and when the pattern or the text is empty.
// Bytes compared exactly, letter case matters.
std::size_t Position(std::string_view pattern, std::string_view text);

// Removes `count` bytes of `text` from the 1-based position `index` on.
// Nothing happens for an empty text, index < 1 or > length, or count <= 0;
// a count past the end removes up to the end.
void RemoveBytes(std::string& text, long long index, long long count);

// The text without its leading and trailing bytes up to 0x20 (compared as
// unsigned char). A text of such bytes only gives the empty text.
std::string TrimmedForm(std::string_view text);

// Every occurrence of `pattern` replaced, found by Position left to right,
// the replacement never searched again; an empty pattern finds nothing.
std::string ReplStr(const std::string& text, const std::string& pattern, const std::string& replacement);

// Split rule: CR LF, a lone CR and a lone LF each end a line; bytes after the
// last line end form a line.
Lines Split(std::string_view text);
// Join rule: every line followed by CR LF.
std::string Join(const Lines& lines);

// The line list as the rules use it: lines that hold no CR or LF.
class LineList {
public:
    void Clear() { lines_.clear(); }
    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t i) const { return lines_.at(i); }
    void Put(std::size_t i, std::string line) { lines_.at(i) = std::move(line); }
    void Delete(std::size_t i);
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    std::string Text() const { return Join(lines_); }
    void SetText(std::string_view text) { lines_ = Split(text); }
    // Raises the file layer's errors (EFOpenError, EReadError); the list is
    // left as it was then.
    void LoadFromFile(const std::string& path);
    // Raises EFCreateError / EWriteError; the file keeps its old bytes then.
    void SaveToFile(const std::string& path) const;
    const Lines& AllLines() const { return lines_; }

private:
    Lines lines_;
};

// The final lines of a file that held `bytes`; joined, they are what is saved.
Lines Optimize(const std::string& bytes, ActionFlags flags);

} // namespace sveltra::literal
