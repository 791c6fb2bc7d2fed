#pragma once

#include <cstddef>

namespace sveltra {

// How much a batch writes before it flushes a group to disk.
struct BatchLimits {
    std::size_t bytes = std::size_t{32} << 20; // written but not yet flushed
    std::size_t files = 128;                   // open temporary files
};

} // namespace sveltra
