#pragma once
// The line list the main window keeps of the file it optimized last: the
// file's new content as one joined text (every line followed by CR LF, no
// other CR or LF), so a whole file goes through the optimizer without a
// string per line.

#include <cstddef>
#include <string>

namespace sveltra {

class LineList {
public:
    void Clear();
    // Lines in the list; counted once per adopted text.
    std::size_t Count() const;
    // Join rule: every line followed by CR LF; no lines give "".
    const std::string& Text() const { return text_; }
    std::size_t TextSize() const { return text_.size(); }
    // Takes a text that already is a joined text as the new content, without
    // splitting it.
    void AdoptJoinedText(std::string joined);

private:
    std::string text_;
    mutable std::size_t count_ = 0;
    mutable bool countKnown_ = true;
};

} // namespace sveltra
