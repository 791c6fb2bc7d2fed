#pragma once

#include <functional>
#include <string_view>

namespace sveltra {

// Takes the bytes of a file's new content a piece at a time, in order.
using PieceSink = std::function<void(std::string_view piece)>;
// Produces a file's new content by handing its pieces to the sink it is given.
using ContentSource = std::function<void(const PieceSink& sink)>;

} // namespace sveltra
