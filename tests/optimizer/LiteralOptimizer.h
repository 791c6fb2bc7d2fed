#pragma once
// A deliberately literal, slow optimizer: a vector of lines, whole-text
// copies, repeated replacement passes and the comment loop, step by step as
// the rules read. The real optimizer must give the same bytes on every input.

#include "ActionFlags.h"

#include <string>
#include <vector>

namespace sveltra::literal {

using Lines = std::vector<std::string>;

Lines Split(const std::string& text);
std::string Join(const Lines& lines);
std::string ReplStr(const std::string& text, const std::string& pattern, const std::string& replacement);
std::string Trimmed(const std::string& text);

// The final lines of a file that held `bytes`; joined, they are what is saved.
Lines Optimize(const std::string& bytes, ActionFlags flags);

} // namespace sveltra::literal
