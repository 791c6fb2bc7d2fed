#include "LineList.h"

#include "FileAccess.h"
#include "LineShaping.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace sveltra {
namespace {

bool HasLineEnd(std::string_view line)
{
    return line.find_first_of("\r\n") != std::string_view::npos;
}

// True when `text` is a joined text: every CR followed by LF, every LF after
// a CR, and CR LF at the end unless empty. Only for checks in debug builds.
[[maybe_unused]] bool IsJoinedText(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return text.empty() || text.back() == '\n';
}

} // namespace

void LineList::Clear()
{
    joined_ = true;
    text_ = std::string();
    lines_ = std::vector<std::string>();
    count_ = 0;
    countKnown_ = true;
}

std::size_t LineList::Count() const
{
    if (!joined_) return lines_.size();
    if (!countKnown_) {
        count_ = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
        countKnown_ = true;
    }
    return count_;
}

const std::string& LineList::operator[](std::size_t i) const
{
    SplitIntoLines();
    return lines_[i];
}

void LineList::Put(std::size_t i, std::string line)
{
    SplitIntoLines();
    lines_[i] = std::move(line);
}

void LineList::Delete(std::size_t i)
{
    SplitIntoLines();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

void LineList::Add(std::string line)
{
    if (joined_ && !HasLineEnd(line)) {
        text_.append(line).append("\r\n", 2);
        if (countKnown_) ++count_;
        return;
    }
    SplitIntoLines();
    lines_.push_back(std::move(line));
}

std::string LineList::Text() const
{
    if (joined_) return text_;
    std::string text;
    text.reserve(TextSize());
    for (const std::string& line : lines_) text.append(line).append("\r\n", 2);
    return text;
}

std::size_t LineList::TextSize() const
{
    if (joined_) return text_.size();
    std::size_t size = 0;
    for (const std::string& line : lines_) size += line.size() + 2;
    return size;
}

void LineList::SetText(std::string_view text)
{
    AdoptJoinedText(SplitShapeJoin(text, {}));
}

void LineList::AdoptJoinedText(std::string joined)
{
    assert(IsJoinedText(joined));
    lines_ = std::vector<std::string>();
    text_ = std::move(joined);
    joined_ = true;
    countKnown_ = false;
}

void LineList::LoadFromFile(const std::string& path)
{
    SetText(ReadWholeFile(path));
}

void LineList::SaveToFile(const std::string& path) const
{
    if (joined_) ReplaceFileContent(path, text_);
    else ReplaceFileContent(path, Text());
}

void LineList::SplitIntoLines() const
{
    if (!joined_) return;
    std::vector<std::string> lines;
    lines.reserve(Count());
    for (std::size_t start = 0; start < text_.size();) {
        const std::size_t cr = text_.find('\r', start);
        lines.emplace_back(text_, start, cr - start);
        start = cr + 2;
    }
    lines_ = std::move(lines);
    text_ = std::string();
    joined_ = false;
}

} // namespace sveltra
