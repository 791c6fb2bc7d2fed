#pragma once
// The loops around the system's single reads and writes, one each for the
// whole file layer: a call may take fewer bytes than asked, and only these
// loops decide what that means.

#include "files/SystemFiles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sveltra {

// Fills to[0, size) from `offset` of `file`. Raises EReadError when a read
// fails or the file ends sooner.
void ReadExactlyAt(os::HandleRef file, std::uint64_t offset, char* to, std::size_t size);

// Appends to `bytes` what `file` holds from offset bytes.size() on, to its
// end. Raises EReadError when a read fails.
void ReadRestAt(os::HandleRef file, std::string& bytes);

// Reads from where `file` stands into to[0, size) until it is full or the
// input ends; returns how much came. Raises EReadError when a read fails.
std::size_t ReadUpTo(os::HandleRef file, char* to, std::size_t size);

// Reads from where `file` stands to its end, growing `bytes` from `filled`
// on (the size doubles, so the copying stays linear in the input). Raises
// EReadError or std::bad_alloc.
void ReadToEnd(os::HandleRef file, std::string& bytes, std::size_t filled);

// Writes every byte of `bytes` at `offset` of `file`. Raises EWriteError when
// that fails, a full disk and the file-size limit included.
void WriteAllAt(os::HandleRef file, std::uint64_t offset, std::string_view bytes);

// The same where `file` stands (standard output, pipes).
void WriteAll(os::HandleRef file, std::string_view bytes);

} // namespace sveltra
