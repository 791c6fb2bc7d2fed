#include "optimizer/LineList.h"

#include <algorithm>
#include <cassert>
#include <string_view>
#include <utility>

namespace sveltra {
namespace {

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
    text_ = std::string();
    count_ = 0;
    countKnown_ = true;
}

std::size_t LineList::Count() const
{
    if (!countKnown_) {
        count_ = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n'));
        countKnown_ = true;
    }
    return count_;
}

void LineList::AdoptJoinedText(std::string joined)
{
    assert(IsJoinedText(joined));
    text_ = std::move(joined);
    countKnown_ = false;
}

} // namespace sveltra
