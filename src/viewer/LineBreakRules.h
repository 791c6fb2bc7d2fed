#pragma once
// Where a line may break between words, for the characters most text is
// made of: Latin, Cyrillic and Greek letters, digits, ASCII and common
// punctuation, spaces and tabs. The rules are those of Unicode's line
// breaking algorithm as Qt tailors them, numbers included, so that a line
// broken here breaks where Qt's own text layout breaks it. Plain C++.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sveltra {

// Whether `c` is one of the characters these rules know. A text with any
// other character must be broken by the toolkit's layout itself
// (TextMeasure::LayoutRows).
bool KnownToLineBreaker(char16_t c);

// Whether the layout treats `c` as white space between words: it never
// starts a line, and it hangs past the right edge instead of wrapping.
inline bool IsWordSpace(char16_t c) { return c == u' ' || (c >= 0x2000 && c <= 0x200A && c != 0x2007); }

// The letters' script, where the layout starts a new run of text when it
// changes: 0 for characters of no script of their own (digits, spaces,
// punctuation), else 1 Latin, 2 Greek, 3 Cyrillic, 4 Coptic.
int LetterScript(char16_t c);

// The positions i of `text`, in order, where a line may break before
// text[i], into `breaks`; the text is taken as a line of its own, as a text
// layout gets it, so position 0 never breaks. In the same pass, where the
// layout's runs of one script start (a tab is a run of its own; characters
// of no script join the run they follow), into `runStarts`. False, with
// both unfinished, when `text` holds a character the rules do not know.
bool FindBreakOpportunities(const char16_t* text, std::size_t size, std::vector<std::uint32_t>& breaks,
                            std::vector<std::uint32_t>& runStarts);

} // namespace sveltra
