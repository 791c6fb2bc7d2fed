#pragma once
// Hints to the system about how the optimizer uses large buffers.

#include "files/SystemFiles.h"

#include <cstddef>

namespace sveltra {

// Asks for huge pages behind the 2 MiB-aligned part of [data, data + size)
// before it is first written: a whole file's text is touched once, front to
// back, and with huge pages it costs a fraction of the page faults. Buffers
// under a few MiB, and systems without the hint, are left alone.
inline void AdviseHugePages(void* data, std::size_t size) { os::AdviseHugePages(data, size); }

} // namespace sveltra
