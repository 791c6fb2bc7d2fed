#pragma once
// Collapsing runs of spaces and tabs inside one line.

#include <cstddef>

namespace sveltra {

// Copies src[0, length) to dst with every tab turned into a space and every
// run of spaces then made one space; no other byte counts as a space.
// src[length, readable) may be read (never used); dst needs room for
// length + 16 bytes and must not overlap src. Returns the bytes written.
// Linear; sixteen bytes at a time where the machine allows.
std::size_t CopyCollapsingSpaces(const char* src, std::size_t length, std::size_t readable, char* dst);

} // namespace sveltra
