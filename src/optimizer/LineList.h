#pragma once
// The line list: an ordered list of byte strings, none holding CR or LF,
// with the split, join, load and save rules of the optimizer.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

class LineList {
public:
    void Clear();
    std::size_t Count() const;
    const std::string& operator[](std::size_t i) const;
    void Put(std::size_t i, std::string line);
    void Delete(std::size_t i);
    void Add(std::string line);

    // Join rule: every line followed by CR LF; no lines give "".
    std::string Text() const;
    // The length of Text(), without building it or splitting the lines.
    std::size_t TextSize() const;
    // Split rule: CR LF, lone CR and lone LF each end a line.
    void SetText(std::string_view text);
    // Takes a text that already is a joined text (every line followed by
    // CR LF, no other CR or LF) as the new content, without splitting it again.
    void AdoptJoinedText(std::string joined);

    // Load rule; raises EFOpenError / EReadError.
    void LoadFromFile(const std::string& path);
    // Save rule, made safe: raises EFCreateError / EWriteError and then leaves
    // the file as it was.
    void SaveToFile(const std::string& path) const;

private:
    // A file's lines are kept as one joined text, so a whole file goes through
    // the optimizer without a string per line; the first access to single
    // lines splits it into lines_ (and Text() joins them again).
    void SplitIntoLines() const;

    mutable bool joined_ = true;
    mutable std::string text_;                  // the content while joined_
    mutable std::vector<std::string> lines_;    // the content otherwise
    mutable std::size_t count_ = 0;             // lines in text_, when known
    mutable bool countKnown_ = true;
};

} // namespace sveltra
